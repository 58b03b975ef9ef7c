/*
 * Turns the current moment, or a picked day, hour and minute, into reminder times in the machine's
 * local zone: where the pickers start, the first and last selectable day, a picked wall time, the
 * UTC instant for scheduling, and the one-tap choices. Each day used here is the local calendar
 * date of a moment, so ranges and choices follow the local calendar rather than UTC.
 */
#include "organisation/reminders/core/reminder_time.h"

#include <chrono>
#include <stdexcept>

namespace tavrin {
namespace {

// The calendar day of the moment as the local clock shows it; near midnight this can differ from
// its UTC date.
QDate localDateOf(const DateTime &time) {
    const CivilTime civil = time.toLocal().civil();
    return QDate(static_cast<int>(civil.year), civil.month, civil.day);
}

// Seconds and microseconds are dropped so the choice lands on a whole minute: 14:05:42 plus one
// hour gives 15:05:00.
DateTime atWholeMinute(const DateTime &time) {
    CivilTime civil = time.toLocal().civil();
    civil.second = 0;
    civil.microsecond = 0;
    return DateTime::local(civil);
}

} // namespace

DateTime initialReminderTime(const std::optional<DateTime> &remindAt, const DateTime &now) {
    // Strictly after now: a reminder at exactly now, or one already past, falls back to the
    // default.
    if (remindAt && remindAt->isAfter(now)) {
        return remindAt->toLocal();
    }
    return now.toLocal().plus(std::chrono::hours(24));
}

QDate firstReminderDate(const DateTime &now) {
    return localDateOf(now);
}

QDate lastReminderDate(const DateTime &now) {
    // The horizon is added as that many 24-hour blocks from now, and only then turned into a local
    // date.
    return localDateOf(now.plus(std::chrono::hours(24 * kReminderHorizonDays)));
}

std::optional<DateTime> reminderTimeFrom(const QDate &day, int hour, int minute) {
    // An impossible date, such as QDate(2025, 2, 30) built by applyDay, is invalid and gives none
    // before any conversion.
    if (!day.isValid()) {
        return std::nullopt;
    }
    try {
        return DateTime::local(CivilTime{day.year(), day.month(), day.day(), hour, minute, 0, 0});
    } catch (const std::out_of_range &) {
        return std::nullopt;
    }
}

DateTime reminderInstant(const DateTime &remindAt) {
    return remindAt.toUtc();
}

std::vector<ReminderQuickChoice> reminderQuickChoices(const DateTime &now) {
    std::vector<ReminderQuickChoice> choices;
    const DateTime local = now.toLocal();
    choices.push_back({QStringLiteral("Через час"), atWholeMinute(local.plus(std::chrono::hours(1)))});
    const QDate today = localDateOf(local);
    // At 16:59 the evening choice is offered, at 17:00 it is not, so whenever it is shown 18:00 is
    // more than an hour away.
    if (local.civil().hour < 17) {
        if (const auto evening = reminderTimeFrom(today, 18, 0)) {
            choices.push_back({QStringLiteral("Сегодня вечером"), *evening});
        }
    }
    if (const auto morning = reminderTimeFrom(today.addDays(1), 9, 0)) {
        choices.push_back({QStringLiteral("Завтра утром"), *morning});
    }
    // The same wall-clock time a week on, even across a daylight-saving change.
    const CivilTime civil = local.civil();
    // Built from the civil hour and minute of now, so the seconds are dropped here too.
    if (const auto week = reminderTimeFrom(today.addDays(7), civil.hour, civil.minute)) {
        choices.push_back({QStringLiteral("Через неделю"), *week});
    }
    return choices;
}

} // namespace tavrin
