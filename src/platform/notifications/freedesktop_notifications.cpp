/*
 * Shows scheduled notifications through the org.freedesktop.Notifications D-Bus service and keeps
 * the schedule in the process. initialize must run first: it subscribes to the service's
 * ActionInvoked and NotificationClosed signals and asks for its capabilities. schedule stores a
 * Pending with its own timer in m_pending. When the timer fires at or after the due time, the
 * entry moves to m_shown and Notify is sent asynchronously. A per-show token lets a late Notify
 * answer for a withdrawn or replaced id be detected and closed. The signals map server ids back to
 * entries to report taps and forget closed notifications.
 */
#include "platform/notifications/freedesktop_notifications.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDebug>
#include <QVariantMap>
#include <algorithm>

namespace tavrin {
namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
// The action a click on the notification's body invokes.
const QString kDefaultAction = QStringLiteral("default");

QDBusMessage call(const QString &method) {
    return QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
}

} // namespace

FreedesktopNotifications::FreedesktopNotifications(QDBusConnection connection, QObject *parent)
    : NotificationPlatform(parent)
    , m_connection(std::move(connection)) {}

FreedesktopNotifications::~FreedesktopNotifications() = default;

void FreedesktopNotifications::initialize(const NotificationSettings &settings) {
    // Without a bus no signal can be followed, so failing here keeps m_initialized false and
    // schedule refusing.
    if (!m_connection.isConnected()) {
        throw NotificationPlatformError("no D-Bus session bus: " +
                                        m_connection.lastError().message().toStdString());
    }
    m_applicationName = settings.applicationName;
    // Signals of the name's current owner only: no other program can fake a tap.
    const bool actions = m_connection.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"),
                                              this, SLOT(onActionInvoked(uint, QString)));
    const bool closed =
        m_connection.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                             SLOT(onNotificationClosed(uint, uint)));
    if (!actions || !closed) {
        throw NotificationPlatformError("cannot follow the notification service's signals");
    }
    m_initialized = true;
    // Sent last and answered asynchronously; notifications shown before the answer keep the
    // escaping default.
    askCapabilities();
}

void FreedesktopNotifications::askCapabilities() {
    auto *watcher =
        new QDBusPendingCallWatcher(m_connection.asyncCall(call(QStringLiteral("GetCapabilities"))), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *done) {
        const QDBusPendingReply<QStringList> reply = *done;
        if (!reply.isError()) {
            // On an error reply the markup default stays, so bodies are still escaped.
            m_bodyIsMarkup = reply.value().contains(QStringLiteral("body-markup"));
        }
        done->deleteLater();
    });
}

void FreedesktopNotifications::schedule(int id, const QString &title, const QString &body,
                                        const QDateTime &utc, const QString &payload) {
    if (!m_initialized) {
        throw NotificationPlatformError("the notification service is not initialised");
    }
    if (!utc.isValid()) {
        throw NotificationPlatformError("invalid notification time");
    }
    // Closes any notification already on the desktop for this id, so the reschedule replaces it
    // instead of adding a second.
    withdrawShown(id);
    Pending pending;
    pending.timer.reset(new QTimer);
    pending.timer->setSingleShot(true);
    pending.timer->setTimerType(Qt::PreciseTimer);
    connect(pending.timer.get(), &QTimer::timeout, this, [this, id] { onTimer(id); });
    pending.title = title;
    pending.body = body;
    pending.payload = payload;
    // Stored in UTC so later comparisons with currentDateTimeUtc need no conversion.
    pending.due = utc.toUTC();
    // Assigning drops the earlier timer of the id in the same step.
    m_pending.insert_or_assign(id, std::move(pending));
    arm(id);
}

void FreedesktopNotifications::arm(int id) {
    const auto found = m_pending.find(id);
    if (found == m_pending.end()) {
        return;
    }
    const qint64 remaining = QDateTime::currentDateTimeUtc().msecsTo(found->second.due);
    // A time already past gives 0 and fires on the next loop turn; one three hours ahead waits the
    // one-hour cap, and onTimer re-arms twice more.
    found->second.timer->start(static_cast<int>(std::clamp<qint64>(remaining, 0, kLongestWaitMs)));
}

void FreedesktopNotifications::onTimer(int id) {
    const auto found = m_pending.find(id);
    if (found == m_pending.end()) {
        return;
    }
    // Fires early whenever the wait was capped, so the timer is re-armed for the rest.
    if (QDateTime::currentDateTimeUtc() < found->second.due) {
        arm(id);
        return;
    }
    // Moved out before erasing, since the entry's timer is the sender of this timeout and is only
    // deleted later.
    Pending pending = std::move(found->second);
    m_pending.erase(found);
    show(id, std::move(pending));
    emit delivered(id);
}

void FreedesktopNotifications::show(int id, Pending pending) {
    Shown shown;
    // A fresh token per show tells this Notify answer apart from one for an earlier show of the
    // same id.
    shown.token = ++m_nextToken;
    shown.payload = pending.payload;
    // If the earlier Notify has not answered yet, the server id is 0 and a new notification is
    // requested; the stale answer is then closed in onNotifyAnswered.
    uint replaces = 0;
    if (const auto previous = m_shown.find(id); previous != m_shown.end()) {
        replaces = previous->second.serverId;
    }
    m_shown.insert_or_assign(id, shown);

    QDBusMessage message = call(QStringLiteral("Notify"));
    // Titles and links are the user's data: never markup for the desktop.
    const QString body = m_bodyIsMarkup ? pending.body.toHtmlEscaped() : pending.body;
    // Arguments follow the Notify signature: application name, id to replace, empty icon, summary,
    // body, actions as key and label pairs, no hints, and -1 for the server's default expiry.
    message << m_applicationName << replaces << QString() << pending.title << body
            << QStringList{kDefaultAction, QStringLiteral("Открыть")} << QVariantMap() << qint32{-1};
    auto *watcher = new QDBusPendingCallWatcher(m_connection.asyncCall(message), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, id, token = shown.token](QDBusPendingCallWatcher *done) {
                onNotifyAnswered(id, token, done);
            });
}

void FreedesktopNotifications::onNotifyAnswered(int id, quint64 token, QDBusPendingCallWatcher *watcher) {
    watcher->deleteLater();
    const QDBusPendingReply<uint> reply = *watcher;
    const auto found = m_shown.find(id);
    // An entry withdrawn since, or shown again with a newer token, makes this answer stale.
    const bool current = found != m_shown.end() && found->second.token == token;
    if (reply.isError()) {
        qDebug().noquote() << "Desktop notification failed:" << reply.error().message();
        if (current) {
            // Forgetting the failed entry leaves no serverId of 0 waiting to be withdrawn.
            m_shown.erase(found);
        }
        return;
    }
    if (current) {
        found->second.serverId = reply.value();
    } else {
        // Withdrawn (or replaced) while the desktop was still showing it.
        closeOnServer(reply.value());
    }
}

void FreedesktopNotifications::withdrawShown(int id) {
    const auto found = m_shown.find(id);
    if (found == m_shown.end()) {
        return;
    }
    const uint serverId = found->second.serverId;
    m_shown.erase(found);
    // A server id of 0 means Notify has not answered yet; that answer then finds no matching token
    // and closes the notification itself.
    if (serverId != 0) {
        closeOnServer(serverId);
    }
}

void FreedesktopNotifications::closeOnServer(uint serverId) {
    QDBusMessage message = call(QStringLiteral("CloseNotification"));
    message << serverId;
    auto *watcher = new QDBusPendingCallWatcher(m_connection.asyncCall(message), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [](QDBusPendingCallWatcher *done) {
        if (done->isError()) {
            qDebug().noquote() << "Closing a desktop notification failed:" << done->error().message();
        }
        done->deleteLater();
    });
}

void FreedesktopNotifications::cancel(int id) {
    // Erasing the pending entry drops its timer, so the notification never appears.
    m_pending.erase(id);
    withdrawShown(id);
}

void FreedesktopNotifications::cancelAll() {
    m_pending.clear();
    // The ids are copied first because withdrawShown erases from m_shown, which would break
    // iteration over it.
    std::vector<int> shown;
    shown.reserve(m_shown.size());
    for (const auto &entry : m_shown) {
        shown.push_back(entry.first);
    }
    for (const int id : shown) {
        withdrawShown(id);
    }
}

// Lists only the entries still waiting for their timers; notifications already on the desktop are
// not included.
std::vector<int> FreedesktopNotifications::scheduledIds() const {
    std::vector<int> ids;
    ids.reserve(m_pending.size());
    for (const auto &entry : m_pending) {
        ids.push_back(entry.first);
    }
    return ids;
}

void FreedesktopNotifications::onActionInvoked(uint serverId, const QString &actionKey) {
    // Shown entries awaiting their Notify answer hold server id 0, so a 0 here would match one of
    // them wrongly.
    if (serverId == 0 || actionKey != kDefaultAction) {
        return;
    }
    const auto found = std::find_if(m_shown.begin(), m_shown.end(), [serverId](const auto &entry) {
        return entry.second.serverId == serverId;
    });
    if (found != m_shown.end()) {
        emit tapped(found->second.payload);
    }
}

// Dropping the entry stops a later cancel from sending CloseNotification for a notification the
// server has already closed; the close reason is not used.
void FreedesktopNotifications::onNotificationClosed(uint serverId, uint) {
    if (serverId == 0) {
        return;
    }
    const auto found = std::find_if(m_shown.begin(), m_shown.end(), [serverId](const auto &entry) {
        return entry.second.serverId == serverId;
    });
    if (found != m_shown.end()) {
        m_shown.erase(found);
    }
}

} // namespace tavrin
