/*
 * Stands in for the desktop notification server on the session bus for the tests. It records each
 * Notify and CloseNotification call from the code under test into the public vectors and emits
 * called() after each one, so a test can wait for it. GetCapabilities answers from the
 * capabilities list. start must succeed before any call can arrive. click and CloseNotification
 * send their signals back under the same path and interface. onScreen replays the record to work
 * out what is still shown.
 */
#include "notification_server.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <algorithm>

namespace tavrin::test {
namespace {

const QString kName = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
// The connection is named, and separate from the default session connection, so this object owns
// the name through a connection of its own. The destructor disconnects it by this name.
const QString kConnectionName = QStringLiteral("tavrin-test-notification-server");

} // namespace

NotificationServer::NotificationServer()
    : m_connection(QDBusConnection::connectToBus(QDBusConnection::SessionBus, kConnectionName)) {}

NotificationServer::~NotificationServer() {
    if (m_connection.isConnected()) {
        m_connection.unregisterService(kName);
        m_connection.unregisterObject(kPath);
    }
    QDBusConnection::disconnectFromBus(kConnectionName);
}

bool NotificationServer::start(QString *error) {
    if (!m_connection.isConnected()) {
        *error = QStringLiteral("no session bus: ") + m_connection.lastError().message();
        return false;
    }
    if (!m_connection.registerObject(kPath, this, QDBusConnection::ExportAllSlots)) {
        *error = QStringLiteral("cannot register the object");
        return false;
    }
    if (!m_connection.registerService(kName)) {
        *error = QStringLiteral("cannot own the name: ") + m_connection.lastError().message();
        return false;
    }
    return true;
}

uint NotificationServer::Notify(const QString &appName, uint replacesId, const QString &,
                                const QString &summary, const QString &body, const QStringList &actions,
                                const QVariantMap &, int) {
    // A nonzero replacesId keeps that id. Otherwise ids count up from 1: the first fresh Notify
    // gets 1, the next gets 2.
    const uint id = replacesId != 0 ? replacesId : ++m_nextId;
    notified.push_back({id, appName, replacesId, summary, body, actions});
    emit called();
    return id;
}

void NotificationServer::CloseNotification(uint id) {
    closed.push_back(id);
    // The reason 3 goes out with NotificationClosed, so the client sees the close as coming from
    // its own CloseNotification call.
    sendSignal(QStringLiteral("NotificationClosed"), {id, 3U});
    emit called();
}

QStringList NotificationServer::GetCapabilities() {
    return capabilities;
}

void NotificationServer::click(uint id) {
    sendSignal(QStringLiteral("ActionInvoked"), {id, QStringLiteral("default")});
}

void NotificationServer::sendSignal(const QString &name, const QVariantList &arguments) {
    QDBusMessage message = QDBusMessage::createSignal(kPath, kName, name);
    message.setArguments(arguments);
    m_connection.send(message);
}

std::vector<NotificationServer::Notification> NotificationServer::onScreen() const {
    std::vector<Notification> shown;
    for (const Notification &n : notified) {
        // A replacing Notify drops the earlier entry with the same id, so each id appears once
        // with its latest content, and closed ids are left out. For example, notifications with
        // ids 1, 2 and then 1 again, with 2 closed, give one entry: the second notification with
        // id 1.
        std::erase_if(shown, [&n](const Notification &old) { return old.id == n.id; });
        if (std::find(closed.begin(), closed.end(), n.id) == closed.end()) {
            shown.push_back(n);
        }
    }
    return shown;
}

} // namespace tavrin::test
