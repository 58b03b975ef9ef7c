/*
 * Keeps the notification service's schedule in line with one user's reminders from the backend. A
 * run reads them starting from the delivery mark kept in preferences. apply then schedules the
 * future ones, shows the missed ones and cancels every other scheduled id. The generation counter
 * drops runs overtaken by a later run or a user change. The touch counter spares cards the card
 * list changed while a run was reading.
 */
#include "organisation/reminders/core/reminder_scheduler.h"

#include "platform/preferences.h"
#include "services/notification_service/notification_id.h"
#include "services/notification_service/notification_service.h"

#include <QPointer>
#include <set>

namespace tavrin {
namespace {

// The rescheduling title rule: the card's title, else a word that says what it is.
QString rescheduleTitle(const Card &card) {
    return card.title.empty() ? QStringLiteral("Напоминание") : QString::fromStdString(card.title);
}

} // namespace

ReminderScheduler::ReminderScheduler(NotificationService &notifications, Preferences &preferences,
                                     Sources sources, QObject *parent)
    : QObject(parent)
    , m_notifications(notifications)
    , m_preferences(preferences)
    , m_sources(std::move(sources)) {
    // A reminder that fired in this run is not a missed one at the next start.
    connect(&m_notifications, &NotificationService::reminderDelivered, this,
            &ReminderScheduler::markDeliveredUntilNow);
}

QString ReminderScheduler::deliveredUntilKey(const QString &userId) {
    return QStringLiteral("reminders.delivered_until.") + userId;
}

std::optional<DateTime> ReminderScheduler::deliveredUntil(const QString &userId) const {
    const std::optional<QString> text = m_preferences.getString(deliveredUntilKey(userId));
    if (!text) {
        return std::nullopt;
    }
    try {
        return parseDateTime(text->toStdString());
    } catch (...) {
        return std::nullopt; // a hand-edited file: as if nothing was delivered yet
    }
}

void ReminderScheduler::setDeliveredUntil(const QString &userId, const DateTime &time) {
    m_preferences.setString(deliveredUntilKey(userId),
                            QString::fromStdString(formatDateTime(time.toLocal())));
}

void ReminderScheduler::markDeliveredUntilNow() {
    if (m_user) {
        setDeliveredUntil(*m_user, m_sources.now());
    }
}

void ReminderScheduler::followUser(const std::optional<QString> &userId) {
    // The same user keeps everything. Another user, or signing out, cancels all notifications,
    // makes in-flight runs stale through the generation and forgets the touches, which were the
    // old user's cards.
    if (userId == m_user) {
        return;
    }
    m_notifications.cancelAll();
    m_user = userId;
    ++m_generation;
    m_touched.clear();
}

void ReminderScheduler::rescheduleAll() {
    rescheduleAllAsync();
}

QCoro::Task<> ReminderScheduler::rescheduleAllAsync() {
    const std::optional<QString> user = m_sources.currentUserId();
    if (!user) {
        co_return;
    }
    followUser(user);
    // followUser may already have bumped the generation; this run's own bump makes every earlier
    // run stale. touchedBefore records the touch count at the read, so list changes made after it
    // win.
    const quint64 generation = ++m_generation;
    const quint64 touchedBefore = m_touchCount;
    const DateTime now = m_sources.now();
    const std::optional<DateTime> mark = deliveredUntil(*user);
    // An earlier mark widens the read to the missed reminders: with a mark of 09:00 and now 10:00,
    // the read starts at 09:00. A missing or future mark reads from now.
    const DateTime from = mark && mark->isBefore(now) ? mark->toLocal() : now.toLocal();
    QPointer<ReminderScheduler> self(this);
    std::vector<Card> cards;
    try {
        // The copied callable lives in the coroutine frame for the whole await, apart from
        // m_sources.
        auto fetch = m_sources.fetchRemindersFrom;
        std::vector<Card> fetched = co_await fetch(from);
        cards = std::move(fetched);
    } catch (...) {
        co_return;
    }
    if (!self || generation != m_generation || m_user != user) {
        co_return; // superseded by a later run or another user
    }
    apply(*user, cards, touchedBefore);
}

void ReminderScheduler::apply(const QString &userId, const std::vector<Card> &cards, quint64 touchedBefore) {
    // With the service not ready nothing changes, not even the delivery mark, so a later run still
    // finds the missed ones.
    if (!m_notifications.isReady()) {
        return;
    }
    const DateTime now = m_sources.now();
    // Read again: a run that finished earlier may have shown the missed ones already.
    const std::optional<DateTime> mark = deliveredUntil(userId);
    const auto touchedSinceRead = [this, touchedBefore](const QString &cardId) {
        const auto found = m_touched.find(cardId);
        return found != m_touched.end() && found->second > touchedBefore;
    };
    std::set<int> kept;
    for (const Card &card : cards) {
        const QString cardId = QString::fromStdString(card.id);
        // A card without a reminder, or one the list touched after the read, keeps whatever
        // notification it has. Example: with touchedBefore 7, the list schedules card A and
        // m_touched[A] becomes 8, so this run leaves A alone.
        if (!card.remindAt || touchedSinceRead(cardId)) {
            kept.insert(notificationIdFor(cardId));
            continue;
        }
        const QString title = rescheduleTitle(card);
        const QString body = QString::fromStdString(card.url);
        if (card.remindAt->isBefore(now)) {
            // A missed reminder is shown only when it falls due at or after the mark; without a
            // mark, none is shown.
            if (mark && !card.remindAt->isBefore(*mark)) {
                // Goes out on the next turn of the event loop: not withdrawn below.
                kept.insert(notificationIdFor(cardId));
                m_notifications.showNow(cardId, title, body);
            }
            continue;
        }
        kept.insert(notificationIdFor(cardId));
        m_notifications.scheduleNow(cardId, title, body, *card.remindAt);
    }
    // Cards the list touched meanwhile keep what the list gave them.
    for (const auto &[cardId, count] : m_touched) {
        if (count > touchedBefore) {
            kept.insert(notificationIdFor(cardId));
        }
    }
    // Any scheduled id not kept is withdrawn, including those of cards that have left the reminder
    // list.
    for (const int id : m_notifications.scheduledIds()) {
        if (!kept.contains(id)) {
            m_notifications.cancelById(id);
        }
    }
    // Everything up to this now counts as handled, so the next start shows only reminders missed
    // after it.
    setDeliveredUntil(userId, now);
}

void ReminderScheduler::touch(const QString &cardId) {
    m_touched.insert_or_assign(cardId, ++m_touchCount);
}

QCoro::Task<> ReminderScheduler::schedule(QString cardId, QString title, QString body, DateTime time) {
    // The card is touched before the service call, so a run whose apply happens during the await
    // already spares it.
    touch(cardId);
    co_await m_notifications.schedule(std::move(cardId), std::move(title), std::move(body), time);
}

QCoro::Task<> ReminderScheduler::cancel(QString cardId) {
    touch(cardId);
    co_await m_notifications.cancel(std::move(cardId));
}

} // namespace tavrin
