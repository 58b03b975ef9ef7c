#pragma once

// The texts that say when a reminder fires.

#include "models/card.h"
#include "models/date_time.h"

#include <QString>
#include <chrono>

namespace tavrin {

// "05.03.2025 09:07": the local wall-clock date and time of the reminder.
QString formatReminderDateTime(const DateTime &time);

// The time left until a reminder: "сейчас" once it has passed, then "через N мин" below an hour,
// "через N ч" below a day, "через N дн" below 30 days and "через N мес" (30-day months) beyond.
QString formatTimeUntil(std::chrono::microseconds left);

} // namespace tavrin
