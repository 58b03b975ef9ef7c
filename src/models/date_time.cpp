/*
 * Implements DateTime by converting between a microsecond count since the epoch and proleptic
 * Gregorian fields. Local wall times are mapped to instants through the machine zone as Qt reports
 * it. Every constructor funnels into that count, checked against ±kMaxMicroseconds; civil fields
 * come back from it, shifted for a local value by the offset in force at that instant. Parsing
 * scans text into fields plus an optional offset, then either subtracts the offset or resolves the
 * wall time locally; formatting writes fixed-width fields from civil().
 */
#include "models/date_time.h"

#include "models/format_error.h"

#include <QDateTime>
#include <QTimeZone>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>
#include <stdexcept>

namespace tavrin {
namespace {

constexpr std::int64_t kMicrosPerSecond = 1'000'000;
constexpr std::int64_t kMicrosPerDay = 86'400 * kMicrosPerSecond;
// One hundred million days, the whole days inside kMaxMicroseconds. Dates are rejected against it
// before their microseconds are computed, so that product cannot overflow.
constexpr std::int64_t kMaxDays = DateTime::kMaxMicroseconds / kMicrosPerDay;

// Rounds toward minus infinity, unlike C++ division, which truncates. floorDiv(-7, 2): q is -3,
// the remainder -1 is non-zero and the signs differ, so the result is -4.
constexpr std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// The result always takes the divisor's sign: floorMod(-7, 2) = -7 - (-4 * 2) = 1. This lets
// isLeapYear test negative years correctly.
constexpr std::int64_t floorMod(std::int64_t a, std::int64_t b) {
    return a - floorDiv(a, b) * b;
}

// Howard Hinnant's days-from-civil and civil-from-days, valid for any year of 64-bit range.
constexpr std::int64_t daysFromCivil(std::int64_t year, int month, int day) {
    // Counts years from March, so the leap day ends the year. Trace for 1970-01-01: year becomes
    // 1969, era 4, yearOfEra 369, dayOfYear 306, dayOfEra 135080, and 4 * 146097 + 135080 - 719468
    // = 0.
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = floorDiv(year, 400);
    const std::int64_t yearOfEra = year - era * 400;
    const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146'097 + dayOfEra - 719'468;
}

struct CivilDate {
    std::int64_t year;
    int month;
    int day;
};

constexpr CivilDate civilFromDays(std::int64_t days) {
    // Inverse of daysFromCivil. Day 0 gives era 4, dayOfEra 135080, yearOfEra 369, dayOfYear 306
    // and shiftedMonth 10, hence month 1, day 1 and year 369 + 1600 + 1 = 1970.
    days += 719'468;
    const std::int64_t era = floorDiv(days, 146'097);
    const std::int64_t dayOfEra = days - era * 146'097;
    const std::int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36'524 - dayOfEra / 146'096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
    const int day = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    const int month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    return {yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

constexpr bool isLeapYear(std::int64_t year) {
    return floorMod(year, 4) == 0 && (floorMod(year, 100) != 0 || floorMod(year, 400) == 0);
}

constexpr int daysInMonth(std::int64_t year, int month) {
    constexpr std::array<int, 12> days{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : days[static_cast<std::size_t>(month - 1)];
}

// The month is checked before daysInMonth uses it as a table index; the year itself is not limited
// here.
bool fieldsValid(const CivilTime &f) {
    return f.month >= 1 && f.month <= 12 && f.day >= 1 && f.day <= daysInMonth(f.year, f.month) &&
           f.hour >= 0 && f.hour <= 23 && f.minute >= 0 && f.minute <= 59 && f.second >= 0 &&
           f.second <= 59 && f.microsecond >= 0 && f.microsecond < kMicrosPerSecond;
}

// Microseconds of the fields read as if they were UTC; none when far outside the supported range.
std::optional<std::int64_t> fieldsToMicros(const CivilTime &f) {
    // The ±400,000 year bound keeps daysFromCivil's products small. The day bound allows one day
    // past kMaxDays, so a wall time just outside can still be brought inside by a zone offset;
    // inRange makes the final call.
    if (f.year < -400'000 || f.year > 400'000) {
        return std::nullopt;
    }
    const std::int64_t days = daysFromCivil(f.year, f.month, f.day);
    if (days < -kMaxDays - 1 || days > kMaxDays + 1) {
        return std::nullopt;
    }
    // With days at most kMaxDays + 1 in size, the microsecond product stays near 8.64e18, inside
    // int64.
    const std::int64_t seconds = days * 86'400 + f.hour * 3600 + f.minute * 60 + f.second;
    return seconds * kMicrosPerSecond + f.microsecond;
}

CivilTime microsToFields(std::int64_t micros) {
    // Floor division keeps inDay in [0, one day) before the epoch. For example, -1 microsecond
    // gives day -1 and inDay 86,399,999,999, which is 23:59:59.999999 of the previous day.
    const std::int64_t days = floorDiv(micros, kMicrosPerDay);
    const std::int64_t inDay = micros - days * kMicrosPerDay;
    const CivilDate date = civilFromDays(days);
    const std::int64_t seconds = inDay / kMicrosPerSecond;
    return {date.year,
            date.month,
            date.day,
            static_cast<int>(seconds / 3600),
            static_cast<int>(seconds / 60 % 60),
            static_cast<int>(seconds % 60),
            static_cast<int>(inDay % kMicrosPerSecond)};
}

bool inRange(std::int64_t micros) {
    return micros >= -DateTime::kMaxMicroseconds && micros <= DateTime::kMaxMicroseconds;
}

// The machine zone's offset from UTC at an instant. Qt reads the zone through the C library on
// every call, so a TZ change made at run time is honoured.
std::int64_t localOffsetMicrosAt(std::int64_t utcMicros) {
    // Qt works in milliseconds, so the microseconds are floored first; an invalid result counts as
    // offset zero.
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(floorDiv(utcMicros, 1000), Qt::LocalTime);
    return local.isValid() ? std::int64_t{local.offsetFromUtc()} * kMicrosPerSecond : 0;
}

// The instant whose local wall clock shows wallMicros. Offsets in force a day before and a day
// after bracket any transition; an offset is right when the instant it gives really has it.
std::int64_t instantOfLocalWall(std::int64_t wallMicros) {
    const std::int64_t offsetBefore = localOffsetMicrosAt(wallMicros - kMicrosPerDay);
    const std::array<std::int64_t, 3> offsets{offsetBefore, localOffsetMicrosAt(wallMicros),
                                              localOffsetMicrosAt(wallMicros + kMicrosPerDay)};
    // Example for a zone moving from +1 h to +2 h at 02:00 wall time, with wall 02:30. Offset +1 h
    // gives 01:30 UTC, where the zone already shows +2 h. Offset +2 h gives 00:30 UTC, where it
    // still shows +1 h. Neither fits, so the result is 01:30 UTC, shown as 03:30.
    std::optional<std::int64_t> earliest;
    for (const std::int64_t offset : offsets) {
        const std::int64_t candidate = wallMicros - offset;
        // Keeping the smallest fitting candidate makes a wall time that occurs twice resolve to
        // its first occurrence.
        if (localOffsetMicrosAt(candidate) == offset && (!earliest || candidate < *earliest)) {
            earliest = candidate;
        }
    }
    // No offset fits inside a gap: the wall time read with the offset before the jump lands
    // after it, as clocks that were not moved would show.
    return earliest.value_or(wallMicros - offsetBefore);
}

// ---- Reading -------------------------------------------------------------------------------

class Scanner {
public:
    explicit Scanner(std::string_view text)
        : m_text(text) {}

    bool atEnd() const { return m_pos == m_text.size(); }
    // At the end peek yields '\0', which no caller takes for a digit or a sign.
    char peek() const { return atEnd() ? '\0' : m_text[m_pos]; }
    bool accept(char c) {
        if (atEnd() || m_text[m_pos] != c) {
            return false;
        }
        ++m_pos;
        return true;
    }
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    // Exactly `count` digits.
    std::optional<int> digits(std::size_t count) {
        // Fails on the first missing or non-digit character; callers then drop the whole text.
        int value = 0;
        for (std::size_t i = 0; i < count; ++i) {
            if (atEnd() || !isDigit(m_text[m_pos])) {
                return std::nullopt;
            }
            value = value * 10 + (m_text[m_pos++] - '0');
        }
        return value;
    }

    // A run of digits whose length lies in [min, max]; the run must end there.
    std::optional<std::int64_t> digitRun(std::size_t min, std::size_t max) {
        const std::size_t start = m_pos;
        std::int64_t value = 0;
        // Reading stops at max digits, and the check after the loop refuses any further digit, so
        // a seven-digit year fails instead of being split. With min 4 and max 6, "12345" reads
        // 12345 and "123" fails on length.
        while (!atEnd() && isDigit(m_text[m_pos]) && m_pos - start < max) {
            value = value * 10 + (m_text[m_pos++] - '0');
        }
        const std::size_t length = m_pos - start;
        if (length < min || isDigit(peek())) {
            return std::nullopt;
        }
        return value;
    }

    // Any number of digits, read as a fraction of a second and cut to microseconds.
    std::optional<int> fraction() {
        const std::size_t start = m_pos;
        int micros = 0;
        while (!atEnd() && isDigit(m_text[m_pos])) {
            // Only the first six digits count; any later digits are consumed and dropped, not
            // rounded.
            if (m_pos - start < 6) {
                micros = micros * 10 + (m_text[m_pos] - '0');
            }
            ++m_pos;
        }
        const std::size_t length = m_pos - start;
        if (length == 0) {
            return std::nullopt;
        }
        // Scales a short fraction up to microseconds: ".5" reads 5, then becomes 500000.
        for (std::size_t i = length; i < 6; ++i) {
            micros *= 10;
        }
        return micros;
    }

private:
    std::string_view m_text;
    std::size_t m_pos = 0;
};

struct ParsedText {
    CivilTime fields;
    std::optional<std::int64_t> offsetSeconds; // set when the text names a zone
};

std::optional<ParsedText> scan(std::string_view text) {
    Scanner s(text);
    ParsedText parsed;
    CivilTime &f = parsed.fields;

    // The sign belongs to the year: a minus makes it negative, and a plus is only skipped.
    const bool negativeYear = s.accept('-');
    if (!negativeYear) {
        s.accept('+');
    }
    const auto year = s.digitRun(4, 6);
    if (!year) {
        return std::nullopt;
    }
    f.year = negativeYear ? -*year : *year;

    std::optional<int> month;
    std::optional<int> day;
    // Each step runs only when the previous one succeeded. Month and day ranges are checked later
    // by fieldsValid.
    if (!s.accept('-') || !(month = s.digits(2)) || !s.accept('-') || !(day = s.digits(2))) {
        return std::nullopt;
    }
    f.month = *month;
    f.day = *day;

    if (!s.accept('T') && !s.accept('t') && !s.accept(' ')) {
        return std::nullopt;
    }
    std::optional<int> hour;
    std::optional<int> minute;
    if (!(hour = s.digits(2)) || !s.accept(':') || !(minute = s.digits(2))) {
        return std::nullopt;
    }
    f.hour = *hour;
    f.minute = *minute;
    // Seconds are optional, and a fraction is read only after them, so "HH:MM.5" fails at the
    // final end check.
    if (s.accept(':')) {
        const auto second = s.digits(2);
        if (!second) {
            return std::nullopt;
        }
        f.second = *second;
        if (s.accept('.') || s.accept(',')) {
            const auto micros = s.fraction();
            if (!micros) {
                return std::nullopt;
            }
            f.microsecond = *micros;
        }
    }

    if (s.accept('Z') || s.accept('z')) {
        parsed.offsetSeconds = 0;
    } else if (const char sign = s.peek(); sign == '+' || sign == '-') {
        s.accept(sign);
        const auto offsetHours = s.digits(2);
        if (!offsetHours) {
            return std::nullopt;
        }
        int offsetMinutes = 0;
        // After the hours, anything left must be two minute digits, with or without a colon.
        // "+05", "+0530" and "+05:30" are read; "+05:3" fails.
        if (!s.atEnd()) {
            s.accept(':');
            const auto minutes = s.digits(2);
            if (!minutes) {
                return std::nullopt;
            }
            offsetMinutes = *minutes;
        }
        // Offsets up to 23:59 in either direction are accepted.
        if (*offsetHours > 23 || offsetMinutes > 59) {
            return std::nullopt;
        }
        const std::int64_t seconds = *offsetHours * 3600 + offsetMinutes * 60;
        parsed.offsetSeconds = sign == '-' ? -seconds : seconds;
    }

    // Any trailing character fails here. This is also where 30 February or hour 24 is refused,
    // since scanning alone accepts any two digits.
    if (!s.atEnd() || !fieldsValid(f)) {
        return std::nullopt;
    }
    return parsed;
}

std::string quoted(std::string_view text) {
    // Error messages show at most 64 characters of the text, followed by an ellipsis inside the
    // closing quote.
    constexpr std::size_t kShown = 64;
    std::string result = "\"";
    result.append(text.substr(0, kShown));
    result.append(text.size() > kShown ? "...\"" : "\"");
    return result;
}

// ---- Writing -------------------------------------------------------------------------------

void appendPadded(std::string &out, std::int64_t value, int width) {
    // Digits are collected backwards, then the zero padding and the digits are written forwards.
    // width is a minimum, so wider numbers are not cut. Expects a non-negative value;
    // appendPadded(out, 7, 3) appends "007".
    std::array<char, 24> buffer{};
    int length = 0;
    do {
        buffer[static_cast<std::size_t>(length++)] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0);
    for (int i = length; i < width; ++i) {
        out.push_back('0');
    }
    while (length > 0) {
        out.push_back(buffer[static_cast<std::size_t>(--length)]);
    }
}

} // namespace

DateTime DateTime::fromMicrosecondsSinceEpoch(std::int64_t microseconds, bool isUtc) {
    if (!inRange(microseconds)) {
        throw std::out_of_range("Date-time outside the supported range");
    }
    return DateTime(microseconds, isUtc);
}

DateTime DateTime::fromMillisecondsSinceEpoch(std::int64_t milliseconds, bool isUtc) {
    // The bound is checked in milliseconds before multiplying, so the product cannot overflow.
    if (milliseconds < -kMaxMicroseconds / 1000 || milliseconds > kMaxMicroseconds / 1000) {
        throw std::out_of_range("Date-time outside the supported range");
    }
    return DateTime(milliseconds * 1000, isUtc);
}

DateTime DateTime::nowLocal() {
    return nowUtc().toLocal();
}

DateTime DateTime::nowUtc() {
    // Truncates the clock to whole microseconds; the result is used without the range check.
    const auto now =
        std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now());
    return DateTime(now.time_since_epoch().count(), true);
}

DateTime DateTime::local(const CivilTime &fields) {
    // Invalid fields, a year beyond the bound, and an instant outside the range after applying the
    // zone all end in the same exception.
    const auto wall = fieldsValid(fields) ? fieldsToMicros(fields) : std::nullopt;
    const std::optional<std::int64_t> instant =
        wall ? std::optional(instantOfLocalWall(*wall)) : std::nullopt;
    if (!instant || !inRange(*instant)) {
        throw std::out_of_range("Invalid or unsupported local date-time fields");
    }
    return DateTime(*instant, false);
}

DateTime DateTime::utc(const CivilTime &fields) {
    const auto micros = fieldsValid(fields) ? fieldsToMicros(fields) : std::nullopt;
    if (!micros || !inRange(*micros)) {
        throw std::out_of_range("Invalid or unsupported UTC date-time fields");
    }
    return DateTime(*micros, true);
}

std::optional<DateTime> DateTime::fromQDateTime(const QDateTime &value) {
    if (!value.isValid()) {
        return std::nullopt;
    }
    const std::int64_t millis = value.toMSecsSinceEpoch();
    if (millis < -kMaxMicroseconds / 1000 || millis > kMaxMicroseconds / 1000) {
        return std::nullopt;
    }
    // Any spec but LocalTime yields a UTC value. The bound is checked in milliseconds before
    // scaling to microseconds.
    return DateTime(millis * 1000, value.timeSpec() != Qt::LocalTime);
}

std::int64_t DateTime::millisecondsSinceEpoch() const {
    // Floors, so -1 microsecond gives -1 millisecond rather than 0.
    return floorDiv(m_microseconds, 1000);
}

CivilTime DateTime::civil() const {
    // A local value shows its instant plus the zone offset in force at that instant, so its fields
    // follow daylight-saving changes.
    return microsToFields(m_utc ? m_microseconds : m_microseconds + localOffsetMicrosAt(m_microseconds));
}

QDateTime DateTime::toQDateTime() const {
    return QDateTime::fromMSecsSinceEpoch(millisecondsSinceEpoch(), m_utc ? Qt::UTC : Qt::LocalTime);
}

DateTime DateTime::plus(std::chrono::microseconds duration) const {
    const std::int64_t step = duration.count();
    constexpr std::int64_t kLimit = std::numeric_limits<std::int64_t>::max();
    // Checks that the raw sum cannot overflow before adding, for positive and for zero or negative
    // steps alike, then checks the supported range.
    const bool overflows = step > 0 ? m_microseconds > kLimit - step : m_microseconds < -kLimit - 1 - step;
    if (overflows || !inRange(m_microseconds + step)) {
        throw std::out_of_range("Date-time outside the supported range");
    }
    return DateTime(m_microseconds + step, m_utc);
}

DateTime parseDateTime(std::string_view text) {
    const std::optional<ParsedText> parsed = scan(text);
    if (!parsed) {
        throw FormatError("Invalid date-time text: " + quoted(text));
    }
    const std::optional<std::int64_t> wall = fieldsToMicros(parsed->fields);
    std::optional<std::int64_t> instant;
    // With a zone in the text, the wall time is shifted by it: 10:00+02:00 becomes 08:00 UTC.
    // Without a zone it is resolved in the machine zone, so the same text can mean different
    // instants on different machines.
    if (wall && parsed->offsetSeconds) {
        instant = *wall - *parsed->offsetSeconds * kMicrosPerSecond;
    } else if (wall) {
        instant = instantOfLocalWall(*wall);
    }
    if (!instant || !inRange(*instant)) {
        throw FormatError("Date-time out of the supported range: " + quoted(text));
    }
    // The UTC flag records only whether the text named a zone, so "Z" and "+02:00" both give UTC
    // values.
    return DateTime::fromMicrosecondsSinceEpoch(*instant, parsed->offsetSeconds.has_value());
}

std::string formatDateTime(const DateTime &value) {
    const CivilTime f = value.civil();
    std::string out;
    out.reserve(32);
    // Sets the year's sign and width: -5 writes "-0005", and 12345 writes "+012345".
    if (f.year < 0) {
        out.push_back('-');
    } else if (f.year > 9999) {
        out.push_back('+');
    }
    const std::int64_t absoluteYear = f.year < 0 ? -f.year : f.year;
    appendPadded(out, absoluteYear, f.year < -9999 || f.year > 9999 ? 6 : 4);
    out.push_back('-');
    appendPadded(out, f.month, 2);
    out.push_back('-');
    appendPadded(out, f.day, 2);
    out.push_back('T');
    appendPadded(out, f.hour, 2);
    out.push_back(':');
    appendPadded(out, f.minute, 2);
    out.push_back(':');
    appendPadded(out, f.second, 2);
    out.push_back('.');
    // Milliseconds are always written, microseconds only when non-zero: 123000 writes ".123" and
    // 123456 writes ".123456".
    appendPadded(out, f.microsecond / 1000, 3);
    if (f.microsecond % 1000 != 0) {
        appendPadded(out, f.microsecond % 1000, 3);
    }
    // A local value gets no suffix and no offset, so parseDateTime reads it back by resolving it
    // again in the machine zone.
    if (value.isUtc()) {
        out.push_back('Z');
    }
    return out;
}

} // namespace tavrin
