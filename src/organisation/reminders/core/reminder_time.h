#pragma once

// Choosing a reminder's time. A reminder is a local wall-clock time: the time the user picked is
// the time written to `remind_at` (without an offset) and the time it fires, in the machine's
// zone as it is on that day, whatever daylight-saving change lies between.

#include "models/date_time.h"

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

namespace tavrin {

// The furthest a reminder may lie ahead, in days from today.
inline constexpr int kReminderHorizonDays = 1825;

// Where the pickers start: the card's reminder when it is still ahead, else this time tomorrow
// (24 hours from now).
DateTime initialReminderTime(const std::optional<DateTime> &remindAt, const DateTime &now);

// The first and the last selectable day.
QDate firstReminderDate(const DateTime &now);
QDate lastReminderDate(const DateTime &now);

// The local time of a picked day, hour and minute (seconds 0). A wall time that the clocks skip
// moves forward by the gap; one that happens twice means its first occurrence. None for a day
// outside the calendar or an hour or minute out of range.
std::optional<DateTime> reminderTimeFrom(const QDate &day, int hour, int minute);

// The instant a reminder fires, in UTC, for the platform's scheduler.
DateTime reminderInstant(const DateTime &remindAt);

// One-tap choices offered above the pickers.
struct ReminderQuickChoice {
    QString label;
    DateTime time;
};

// "Через час", "Сегодня вечером" (18:00, only before 17:00), "Завтра утром" (09:00 tomorrow) and
// "Через неделю" (this wall-clock time in seven days), all at whole minutes.
std::vector<ReminderQuickChoice> reminderQuickChoices(const DateTime &now);

} // namespace tavrin
