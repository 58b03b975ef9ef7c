#pragma once

// Local notifications for card reminders, and the hand-over of a tapped notification's payload
// (a card id) to the tap handler that start-up installs. The desktop's notification platform does
// the showing; this service decides what reaches it. Its failures are written as debug lines and
// never reach the caller or the user: a reminder that cannot be shown must not break the card
// list, and the stored reminder stays as it is.

#include "models/date_time.h"
#include "platform/notifications/notification_platform.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

namespace tavrin {

class Preferences;

// The preference entry that holds the payload of a tap that arrived while the application was not
// running, until the next start dispatches it.
inline constexpr const char *kPendingBackgroundTapKey = "notification_service.pending_background_tap";

// Entry point for a platform that reports taps while no application window runs: the payload is
// kept for the next start. An empty payload keeps nothing.
void notificationBackgroundTapHandler(Preferences &preferences, const QString &payload);

class NotificationService : public QObject {
    Q_OBJECT

public:
    using TapHandler = std::function<void(const QString &payload)>;

    struct Options {
        NotificationSettings settings{QStringLiteral("Tavrin"), QStringLiteral("app.tavrin.Tavrin"),
                                      QStringLiteral("6f0f4f0e-8a43-4f5b-9f60-5a2f2c4e7b1d")};
        // The current time; tests move it.
        std::function<DateTime()> now = [] { return DateTime::nowUtc(); };
    };

    NotificationService(Preferences &preferences, std::unique_ptr<NotificationPlatform> platform,
                        Options options, QObject *parent = nullptr);
    NotificationService(Preferences &preferences, std::unique_ptr<NotificationPlatform> platform,
                        QObject *parent = nullptr)
        : NotificationService(preferences, std::move(platform), Options{}, parent) {}
    ~NotificationService() override;

    // The handler a tapped notification's payload goes to; empty until start-up sets it.
    void setTapHandler(TapHandler handler);
    const TapHandler &tapHandler() const noexcept { return m_tapHandler; }

    // Connects to the platform once; a second call does nothing. The payload of a tap that
    // started the process (or one kept from a background tap) reaches the tap handler as a
    // microtask right after. Never throws; when the platform fails, the service stays off.
    QCoro::Task<> init();
    bool isReady() const noexcept { return m_ready; }

    // Shows the reminder of `cardId` at `time` (a local wall-clock time, or UTC), replacing the
    // card's earlier notification. A time that has passed only withdraws the earlier one.
    QCoro::Task<> schedule(QString cardId, QString title, QString body, DateTime time);
    void scheduleNow(const QString &cardId, const QString &title, const QString &body, const DateTime &time);
    // Shows the reminder of `cardId` at once (one that came due while the application was closed).
    void showNow(const QString &cardId, const QString &title, const QString &body);
    // Withdraws the scheduled or shown notification of `cardId`.
    QCoro::Task<> cancel(QString cardId);
    void cancelNow(const QString &cardId);
    void cancelById(int notificationId);
    // Withdraws every notification (another user signs in).
    void cancelAll();
    // The cards whose notifications wait for their time (by notification id).
    std::vector<int> scheduledIds() const;

signals:
    // A scheduled notification reached its time and was shown.
    void reminderDelivered();

private:
    void onTapped(const QString &payload);

    Preferences &m_preferences;
    std::unique_ptr<NotificationPlatform> m_platform;
    Options m_options;
    TapHandler m_tapHandler;
    bool m_ready = false;
};

} // namespace tavrin
