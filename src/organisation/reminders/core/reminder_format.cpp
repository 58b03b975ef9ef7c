/*
 * Turns a reminder's time into the texts the reminder screens show: its local date and time, and
 * how long is left until it fires.
 */
#include "organisation/reminders/core/reminder_format.h"

namespace tavrin {

QString formatReminderDateTime(const DateTime &time) {
    const CivilTime civil = time.toLocal().civil();
    // Pads day, month, hour and minute to two digits; the year is written as it is.
    const auto two = [](int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); };
    return QStringLiteral("%1.%2.%3 %4:%5")
        .arg(two(civil.day), two(civil.month), QString::number(civil.year), two(civil.hour),
             two(civil.minute));
}

QString formatTimeUntil(std::chrono::microseconds left) {
    using namespace std::chrono;
    if (left < microseconds::zero()) {
        return QStringLiteral("сейчас");
    }
    // Each unit is truncated: 90 minutes gives "через 1 ч", 45 days gives "через 1 мес", and
    // exactly zero left gives "через 0 мин".
    const auto minutes = duration_cast<std::chrono::minutes>(left).count();
    if (minutes < 60) {
        return QStringLiteral("через %1 мин").arg(minutes);
    }
    const auto hours = duration_cast<std::chrono::hours>(left).count();
    if (hours < 24) {
        return QStringLiteral("через %1 ч").arg(hours);
    }
    const auto days = hours / 24;
    if (days >= 30) {
        return QStringLiteral("через %1 мес").arg(days / 30);
    }
    return QStringLiteral("через %1 дн").arg(days);
}

} // namespace tavrin
