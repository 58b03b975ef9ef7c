#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class QDateTime;

namespace tavrin {

// Calendar fields of a date-time as its owner sees them: the machine's wall clock for a local
// value, UTC for a UTC value. Years follow the proleptic Gregorian calendar (year 0 exists).
struct CivilTime {
    std::int64_t year = 1970;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int microsecond = 0;

    bool operator==(const CivilTime &) const = default;
};

// A point in time with microsecond precision plus a flag saying whether it is a UTC value or a
// local value of the machine's time zone. The flag only changes how the value is shown and
// written; two values with different flags are not equal even at the same instant.
class DateTime {
public:
    // Values stay within about 275,000 years of the epoch so that adding any zone offset and
    // every calendar computation stay inside 64-bit arithmetic.
    static constexpr std::int64_t kMaxMicroseconds = 8'640'000'000'000'000'000;

    constexpr DateTime() = default; // the epoch, UTC

    // Throw std::out_of_range outside +-kMaxMicroseconds.
    static DateTime fromMicrosecondsSinceEpoch(std::int64_t microseconds, bool isUtc);
    static DateTime fromMillisecondsSinceEpoch(std::int64_t milliseconds, bool isUtc);

    static DateTime nowLocal();
    static DateTime nowUtc();

    // Throw std::out_of_range for a field outside its range (month 13, 30 February, hour 24, ...).
    // A local wall time that the zone skips (a daylight-saving gap) moves forward by the gap; one
    // that happens twice means its first occurrence.
    static DateTime local(const CivilTime &fields);
    static DateTime utc(const CivilTime &fields);

    // Qt::LocalTime gives a local value, every other time spec (UTC, an offset, a named zone) a UTC
    // value of the same instant. An invalid QDateTime gives none. Qt keeps milliseconds only.
    static std::optional<DateTime> fromQDateTime(const QDateTime &value);

    std::int64_t microsecondsSinceEpoch() const { return m_microseconds; }
    std::int64_t millisecondsSinceEpoch() const; // rounded toward the past
    bool isUtc() const { return m_utc; }

    DateTime toUtc() const { return DateTime(m_microseconds, true); }
    DateTime toLocal() const { return DateTime(m_microseconds, false); }
    CivilTime civil() const;
    // Qt::UTC for a UTC value, Qt::LocalTime for a local one; microseconds are dropped.
    QDateTime toQDateTime() const;

    // Throws std::out_of_range when the result leaves the supported range.
    DateTime plus(std::chrono::microseconds duration) const;

    bool isBefore(const DateTime &other) const { return m_microseconds < other.m_microseconds; }
    bool isAfter(const DateTime &other) const { return m_microseconds > other.m_microseconds; }
    bool isAtSameMomentAs(const DateTime &other) const { return m_microseconds == other.m_microseconds; }

    bool operator==(const DateTime &) const = default;

private:
    constexpr DateTime(std::int64_t microseconds, bool isUtc)
        : m_microseconds(microseconds)
        , m_utc(isUtc) {}

    std::int64_t m_microseconds = 0;
    bool m_utc = true;
};

// ISO-8601: date, "T" (or "t" or a space), HH:MM with optional :SS and a fraction of any length
// (digits past the microseconds are dropped), then optionally "Z" or an offset +HH, +HHMM or
// +HH:MM. With a zone the value is UTC, without it local. Throws FormatError for any other text.
DateTime parseDateTime(std::string_view text);

// YYYY-MM-DDTHH:MM:SS.mmm, three more digits when the microseconds are not zero, "Z" for a UTC
// value and nothing for a local one; years outside -9999..9999 take a sign and six digits.
std::string formatDateTime(const DateTime &value);

} // namespace tavrin
