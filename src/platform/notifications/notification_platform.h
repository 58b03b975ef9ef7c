#pragma once

// The operating system's local notifications as the reminder service needs them: a notification
// shown at an absolute instant under a numeric id, replaced or withdrawn by that id, and the tap
// on a shown one reported with its payload. Each desktop has its own implementation (desktop
// notifications over D-Bus on Linux, toasts on Windows); the service only sees this interface.
//
// Scheduling calls are synchronous and complete before they return: replacing the notification of
// an id is one step, so two overlapping reschedules can never leave two notifications for one
// card. They throw NotificationPlatformError when the platform refuses.

#include <QDateTime>
#include <QObject>
#include <QString>
#include <optional>
#include <stdexcept>
#include <vector>

namespace tavrin {

class NotificationPlatformError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct NotificationSettings {
    // Shown by the desktop as the sender.
    QString applicationName;
    // Windows: the application user-model id and the toast activator's GUID; unused elsewhere.
    QString applicationUserModelId;
    QString toastActivatorId;
};

class NotificationPlatform : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~NotificationPlatform() override = default;

    // Connects to the desktop's notification service. Throws when there is none to talk to.
    virtual void initialize(const NotificationSettings &settings) = 0;
    // The payload of the notification whose tap started the process, if any.
    virtual std::optional<QString> launchPayload() const = 0;

    // Shows a notification at `utc` (at once when that has passed) under `id`, replacing whatever
    // was scheduled or shown under it.
    virtual void schedule(int id, const QString &title, const QString &body, const QDateTime &utc,
                          const QString &payload) = 0;
    // Withdraws the scheduled and the shown notification of `id`; an unknown id is no error.
    virtual void cancel(int id) = 0;
    // Withdraws every notification of the application, scheduled or shown.
    virtual void cancelAll() = 0;
    // The ids that wait for their time.
    virtual std::vector<int> scheduledIds() const = 0;

signals:
    // The user tapped (activated) a shown notification.
    void tapped(const QString &payload);
    // A scheduled notification reached its time and went to the desktop.
    void delivered(int id);
};

} // namespace tavrin
