/*
 * Backs one card's reminder sheet. It reads the card's reminder from the card list notifier and
 * derives the texts, the picker's first values and the allowed date range. It writes a new or
 * cleared reminder back through the notifier. Every read goes through remindAt, which looks the
 * card up afresh, so a change of the list or of the card id only needs cardChanged. One write runs
 * at a time: busy covers it and finished follows it.
 */
#include "organisation/reminders/core/reminder_sheet_state.h"

#include "common/relative_time.h"
#include "data/cards/card_list_notifier.h"
#include "organisation/reminders/core/reminder_format.h"
#include "organisation/reminders/core/reminder_time.h"
#include "platform/state/provider_scope.h"

#include <QCoro/QCoroTask>
#include <QVariantMap>

namespace tavrin {

// The QML constructor takes the list from the current provider scope, if there is one, and uses
// the local clock. The other constructor lets both be given.
ReminderSheetState::ReminderSheetState(QObject *parent)
    : ReminderSheetState(
          ProviderScope::current() ? ProviderScope::current()->get<CardListNotifier>() : nullptr,
          [] { return DateTime::nowLocal(); }, parent) {}

ReminderSheetState::ReminderSheetState(CardListNotifier *list, std::function<DateTime()> now, QObject *parent)
    : QObject(parent)
    , m_list(list)
    , m_now(std::move(now)) {
    if (m_list) {
        // Any change of the list may change this card's reminder, so it is reported as a card
        // change.
        connect(m_list, &ProviderBase::changed, this, &ReminderSheetState::cardChanged);
    }
}

void ReminderSheetState::setCardId(const QString &id) {
    if (id != m_cardId) {
        m_cardId = id;
        emit cardChanged();
    }
}

std::optional<DateTime> ReminderSheetState::remindAt() const {
    // No list, no data yet or no such card all read as no reminder.
    if (!m_list || !m_list->holdsData()) {
        return std::nullopt;
    }
    const Card *card = m_list->items()->find(m_cardId.toStdString());
    return card ? card->remindAt : std::nullopt;
}

bool ReminderSheetState::active() const {
    const std::optional<DateTime> time = remindAt();
    // A reminder at or before now is not active.
    return time && time->isAfter(m_now());
}

QString ReminderSheetState::dateText() const {
    const std::optional<DateTime> time = remindAt();
    return time ? formatReminderDateTime(*time) : QString();
}

QString ReminderSheetState::statusText() const {
    const std::optional<DateTime> time = remindAt();
    if (!time) {
        return QStringLiteral("Получите напоминание об этой закладке в выбранное время.");
    }
    const DateTime now = m_now();
    if (!time->isAfter(now)) {
        return QStringLiteral("Время прошло — напоминание больше не актуально");
    }
    RelativeTime relative;
    useRussianRelativeTime(relative);
    return QStringLiteral("Сработает ") + relative.format(time->toQDateTime(), now.toQDateTime());
}

QString ReminderSheetState::applyText() const {
    return hasReminder() ? QStringLiteral("Изменить") : QStringLiteral("Задать напоминание");
}

QDate ReminderSheetState::initialDate() const {
    const CivilTime civil = initialReminderTime(remindAt(), m_now()).civil();
    return QDate(static_cast<int>(civil.year), civil.month, civil.day);
}

int ReminderSheetState::initialHour() const {
    return initialReminderTime(remindAt(), m_now()).civil().hour;
}

int ReminderSheetState::initialMinute() const {
    return initialReminderTime(remindAt(), m_now()).civil().minute;
}

QDate ReminderSheetState::firstDate() const {
    return firstReminderDate(m_now());
}

QDate ReminderSheetState::lastDate() const {
    return lastReminderDate(m_now());
}

QVariantList ReminderSheetState::quickChoices() const {
    QVariantList list;
    // The shown times are kept so that applyQuickChoice writes the same instant the user saw, even
    // if the clock has moved since.
    m_shownChoices.clear();
    for (const ReminderQuickChoice &choice : reminderQuickChoices(m_now())) {
        m_shownChoices.push_back(choice.time);
        QVariantMap entry;
        entry[QStringLiteral("label")] = choice.label;
        entry[QStringLiteral("dateText")] = formatReminderDateTime(choice.time);
        list.append(entry);
    }
    return list;
}

bool ReminderSheetState::canApply(const QDate &day, int hour, int minute) const {
    const DateTime now = m_now();
    // The day must lie between the first and last allowed dates, and the hour and minute must make
    // a valid time on it.
    return day.isValid() && day >= firstReminderDate(now) && day <= lastReminderDate(now) &&
           reminderTimeFrom(day, hour, minute).has_value();
}

void ReminderSheetState::apply(const QDate &day, int hour, int minute) {
    if (!canApply(day, hour, minute)) {
        return;
    }
    write(reminderTimeFrom(day, hour, minute));
}

void ReminderSheetState::applyQuickChoice(int index) {
    // Choices that were never shown are worked out first, so an index still maps to a time.
    if (m_shownChoices.empty()) {
        quickChoices();
    }
    // An index outside the shown choices does nothing.
    if (index >= 0 && static_cast<std::size_t>(index) < m_shownChoices.size()) {
        write(m_shownChoices[static_cast<std::size_t>(index)]);
    }
}

void ReminderSheetState::clear() {
    write(std::nullopt);
}

void ReminderSheetState::setBusy(bool value) {
    if (m_busy != value) {
        m_busy = value;
        emit busyChanged();
    }
}

namespace {

// The list is held through a QPointer and checked before the call, so a list destroyed meanwhile
// means no write.
QCoro::Task<> writeReminder(QPointer<CardListNotifier> list, QString cardId, std::optional<DateTime> time) {
    if (list) {
        co_await list->setReminderAsync(std::move(cardId), time);
    }
}

} // namespace

void ReminderSheetState::write(std::optional<DateTime> time) {
    // A request that comes while a write runs, or with no card chosen, is dropped rather than
    // queued.
    if (m_busy || m_cardId.isEmpty()) {
        return;
    }
    setBusy(true);
    // The card id and time are passed by value, so a later setCardId does not redirect this write.
    // With this as the context, the callback is skipped if the sheet is gone.
    QCoro::connect(writeReminder(m_list, m_cardId, time), this, [this] {
        setBusy(false);
        emit finished();
    });
}

} // namespace tavrin
