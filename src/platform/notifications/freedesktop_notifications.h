#pragma once

// Local notifications on a Linux desktop: the org.freedesktop.Notifications service on the
// session bus shows them, and the application keeps the schedule itself (the desktop service has
// none), one precise timer per id. A notification therefore only appears while the application
// runs; the reminders catch up with what was missed at the next start.

#include "platform/notifications/notification_platform.h"

#include <QDBusConnection>
#include <QScopedPointer>
#include <QTimer>
#include <map>
#include <memory>

class QDBusPendingCallWatcher;

namespace tavrin {

class FreedesktopNotifications : public NotificationPlatform {
    Q_OBJECT

public:
    // The longest a timer waits before the wall clock is read again. Timers run on the monotonic
    // clock, which stands still while the machine sleeps and cannot hold years of milliseconds;
    // waking up every hour keeps a reminder at most that late after a suspend.
    static constexpr qint64 kLongestWaitMs = 60 * 60 * 1000;

    explicit FreedesktopNotifications(QDBusConnection connection = QDBusConnection::sessionBus(),
                                      QObject *parent = nullptr);
    ~FreedesktopNotifications() override;

    void initialize(const NotificationSettings &settings) override;
    std::optional<QString> launchPayload() const override { return std::nullopt; }
    void schedule(int id, const QString &title, const QString &body, const QDateTime &utc,
                  const QString &payload) override;
    void cancel(int id) override;
    void cancelAll() override;
    std::vector<int> scheduledIds() const override;

private:
    struct Pending {
        // Deleted later: a timer may be dropped from inside its own timeout.
        std::unique_ptr<QTimer, QScopedPointerDeleteLater> timer;
        QString title;
        QString body;
        QString payload;
        QDateTime due;
    };
    // A notification handed to the desktop; its server id is 0 until Notify has answered.
    struct Shown {
        quint64 token = 0;
        uint serverId = 0;
        QString payload;
    };

    void arm(int id);
    void onTimer(int id);
    void show(int id, Pending pending);
    void onNotifyAnswered(int id, quint64 token, QDBusPendingCallWatcher *watcher);
    void withdrawShown(int id);
    void closeOnServer(uint serverId);
    void askCapabilities();

private slots:
    void onActionInvoked(uint serverId, const QString &actionKey);
    void onNotificationClosed(uint serverId, uint reason);

private:
    QDBusConnection m_connection;
    QString m_applicationName;
    bool m_initialized = false;
    // Until the server says otherwise its body is taken as markup, so text is escaped for it.
    bool m_bodyIsMarkup = true;
    quint64 m_nextToken = 0;
    std::map<int, Pending> m_pending;
    std::map<int, Shown> m_shown;
};

} // namespace tavrin
