#pragma once

// A desktop notification server of the test's own: it owns org.freedesktop.Notifications on the
// session bus (the tests run inside a private dbus-run-session) through a connection of its own,
// records every call, and sends the signals a user's click or dismissal would.

#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <vector>

namespace tavrin::test {

class NotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Notification {
        uint id = 0;
        QString appName;
        uint replacesId = 0;
        QString summary;
        QString body;
        QStringList actions;
    };

    NotificationServer();
    ~NotificationServer() override;

    // Takes the name; false (with the reason in `error`) when that fails.
    bool start(QString *error);

    // Sends ActionInvoked(id, "default"): the user clicked the notification.
    void click(uint id);

    std::vector<Notification> notified;
    std::vector<uint> closed;
    QStringList capabilities{QStringLiteral("body"), QStringLiteral("body-markup"),
                             QStringLiteral("actions")};

    // The notifications that are on screen now (notified, not closed, by their latest id).
    std::vector<Notification> onScreen() const;

public slots:
    uint Notify(const QString &appName, uint replacesId, const QString &appIcon, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &hints, int expireTimeout);
    void CloseNotification(uint id);
    QStringList GetCapabilities();

signals:
    void called();

private:
    void sendSignal(const QString &name, const QVariantList &arguments);

    QDBusConnection m_connection;
    uint m_nextId = 0;
};

} // namespace tavrin::test
