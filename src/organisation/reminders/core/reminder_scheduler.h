#pragma once

// Keeps the desktop's reminder notifications in step with the signed-in user's reminders.
//
// - rescheduleAll reads the user's reminders from the backend and replaces the whole schedule
//   with them in one step (a reminder cleared on another device disappears too). Runs may
//   overlap (after the first frame and on the first sign-in event); only the latest one applies.
// - A reminder that came due while the application was closed is shown once at the next start:
//   the scheduler remembers, per user, up to when reminders were delivered, and shows the ones
//   between that time and now.
// - A change of user withdraws every notification of the previous user before anything of the
//   next one is scheduled.
// - Reminders set or cleared from the card list go through schedule/cancel here, so that a run
//   that read the backend before that change cannot undo it.

#include "models/card.h"
#include "models/date_time.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace tavrin {

class NotificationService;
class Preferences;

class ReminderScheduler : public QObject {
    Q_OBJECT

public:
    struct Sources {
        // The signed-in user's id, none when signed out.
        std::function<std::optional<QString>()> currentUserId;
        // The user's live cards whose reminder is at or after the given local time, soonest first.
        std::function<QCoro::Task<std::vector<Card>>(DateTime from)> fetchRemindersFrom;
        std::function<DateTime()> now = [] { return DateTime::nowLocal(); };
    };

    ReminderScheduler(NotificationService &notifications, Preferences &preferences, Sources sources,
                      QObject *parent = nullptr);

    // Never throws; a failed read leaves the schedule as it was.
    QCoro::Task<> rescheduleAllAsync();
    void rescheduleAll();

    // The user whose reminders may be shown; a different one withdraws everything first.
    void followUser(const std::optional<QString> &userId);
    void followCurrentUser() { followUser(m_sources.currentUserId()); }

    // For the card list: the notification of one card set or withdrawn.
    QCoro::Task<> schedule(QString cardId, QString title, QString body, DateTime time);
    QCoro::Task<> cancel(QString cardId);

    // Everything up to now counts as delivered for the current user (the application quits).
    void markDeliveredUntilNow();

    // The preference key of a user's delivery mark.
    static QString deliveredUntilKey(const QString &userId);

private:
    std::optional<DateTime> deliveredUntil(const QString &userId) const;
    void setDeliveredUntil(const QString &userId, const DateTime &time);
    void apply(const QString &userId, const std::vector<Card> &cards, quint64 touchedBefore);
    void touch(const QString &cardId);

    NotificationService &m_notifications;
    Preferences &m_preferences;
    Sources m_sources;
    std::optional<QString> m_user;
    // Bumped by every run and every change of user; a run applies only if it is still the latest.
    quint64 m_generation = 0;
    // When each card was last scheduled or withdrawn from the card list, in a running count.
    quint64 m_touchCount = 0;
    std::map<QString, quint64> m_touched;
};

} // namespace tavrin
