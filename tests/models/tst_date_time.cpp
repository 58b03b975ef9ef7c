/*
 * Checks DateTime, its text form through parseDateTime and formatDateTime, and its conversions to
 * and from civil fields, QDateTime and microsecond counts. A value exposes a microsecond count
 * since the epoch and whether it is UTC. Texts with Z or an offset read as UTC, texts without a
 * zone read as local wall-clock time, and formatting writes Z only for UTC values. A ZoneGuard
 * built from kMoscow is held for the whole test case, and localWallClock builds its own guard for
 * each row. Bad text is expected to throw FormatError; bad fields and out-of-range arithmetic
 * throw std::out_of_range.
 */
#include "models/date_time.h"
#include "models/format_error.h"
#include "zone_guard.h"

#include <QDateTime>
#include <QTest>
#include <chrono>
#include <limits>
#include <optional>
#include <stdexcept>

using tavrin::CivilTime;
using tavrin::DateTime;

// Qt Test runs the private slots as test functions in declaration order, and each _data slot
// supplies the rows for the slot of the same name.
class TestDateTime : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void parseAndFormat_data();
    void parseAndFormat();
    void invalidText_data();
    void invalidText();
    void localWallClock_data();
    void localWallClock();
    void fromFields_data();
    void fromFields();
    void invalidFields_data();
    void invalidFields();
    void qtConversions();
    void rangeLimits();

private:
    // Held in an optional so the guard is built in initTestCase and destroyed in cleanupTestCase,
    // around every test function.
    std::optional<ZoneGuard> m_zone;
};

void TestDateTime::initTestCase() {
    m_zone.emplace(kMoscow);
}

void TestDateTime::cleanupTestCase() {
    m_zone.reset();
}

// The machine zone is UTC+3 throughout, so local texts have a known instant.
void TestDateTime::parseAndFormat_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<qint64>("micros");
    QTest::addColumn<bool>("utc");
    QTest::addColumn<QByteArray>("written");

    constexpr qint64 tenUtc = 1714557600000000; // 2024-05-01T10:00:00Z
    // One hour in microseconds: a zone-less text read in UTC+3 is three hours earlier than the
    // same text read as UTC.
    constexpr qint64 hour = 3600000000;
    QTest::newRow("offset +00:00") << QByteArray("2024-05-01T10:00:00+00:00") << tenUtc << true
                                   << QByteArray("2024-05-01T10:00:00.000Z");
    QTest::newRow("Z") << QByteArray("2024-05-01T10:00:00Z") << tenUtc << true
                       << QByteArray("2024-05-01T10:00:00.000Z");
    QTest::newRow("lower-case t and z")
        << QByteArray("2024-05-01t10:00:00z") << tenUtc << true << QByteArray("2024-05-01T10:00:00.000Z");
    QTest::newRow("space separator") << QByteArray("2024-05-01 10:00:00+00") << tenUtc << true
                                     << QByteArray("2024-05-01T10:00:00.000Z");
    QTest::newRow("offset +HH") << QByteArray("2024-05-01T13:00:00+03") << tenUtc << true
                                << QByteArray("2024-05-01T10:00:00.000Z");
    QTest::newRow("offset +HHMM") << QByteArray("2024-05-01T13:00:00+0300") << tenUtc << true
                                  << QByteArray("2024-05-01T10:00:00.000Z");
    QTest::newRow("offset -HH:MM") << QByteArray("2024-05-01T05:30:00-04:30") << tenUtc << true
                                   << QByteArray("2024-05-01T10:00:00.000Z");
    QTest::newRow("offset crosses midnight") << QByteArray("2024-05-02T01:00:00+15:00") << tenUtc << true
                                             << QByteArray("2024-05-01T10:00:00.000Z");
    QTest::newRow("no seconds") << QByteArray("2024-05-01T10:00Z") << tenUtc << true
                                << QByteArray("2024-05-01T10:00:00.000Z");
    // The fraction is padded on the right to microseconds, so .1 is 100000 µs, and it is written
    // with three digits when it is a whole number of milliseconds.
    QTest::newRow("fraction 1 digit") << QByteArray("2024-05-01T10:00:00.1Z") << tenUtc + 100000 << true
                                      << QByteArray("2024-05-01T10:00:00.100Z");
    QTest::newRow("fraction 2 digits") << QByteArray("2024-05-01T10:00:00.12Z") << tenUtc + 120000 << true
                                       << QByteArray("2024-05-01T10:00:00.120Z");
    QTest::newRow("fraction 3 digits") << QByteArray("2024-05-01T10:00:00.123Z") << tenUtc + 123000 << true
                                       << QByteArray("2024-05-01T10:00:00.123Z");
    // 123400 µs is not a whole millisecond, so the writer switches to six digits and .1234 comes
    // back as .123400.
    QTest::newRow("fraction 4 digits") << QByteArray("2024-05-01T10:00:00.1234Z") << tenUtc + 123400 << true
                                       << QByteArray("2024-05-01T10:00:00.123400Z");
    QTest::newRow("fraction 6 digits") << QByteArray("2024-05-01T10:00:00.123456+00:00") << tenUtc + 123456
                                       << true << QByteArray("2024-05-01T10:00:00.123456Z");
    // Digits past the sixth are dropped, not rounded: .123456999 keeps 123456 µs.
    QTest::newRow("fraction 9 digits cut") << QByteArray("2024-05-01T10:00:00.123456999Z") << tenUtc + 123456
                                           << true << QByteArray("2024-05-01T10:00:00.123456Z");
    // A comma is accepted as the decimal sign on reading, but the writer always uses a dot.
    QTest::newRow("fraction with comma") << QByteArray("2024-05-01T10:00:00,5Z") << tenUtc + 500000 << true
                                         << QByteArray("2024-05-01T10:00:00.500Z");
    QTest::newRow("micros only") << QByteArray("2024-05-01T10:00:00.000250Z") << tenUtc + 250 << true
                                 << QByteArray("2024-05-01T10:00:00.000250Z");
    // With no zone the text is local: 10:00 in UTC+3 is 07:00 UTC, tenUtc minus three hours, and
    // it is written back without Z.
    QTest::newRow("local") << QByteArray("2024-05-01T10:00:00") << tenUtc - 3 * hour << false
                           << QByteArray("2024-05-01T10:00:00.000");
    QTest::newRow("local with micros") << QByteArray("2024-05-01 10:00:00.000250") << tenUtc - 3 * hour + 250
                                       << false << QByteArray("2024-05-01T10:00:00.000250");
    QTest::newRow("leap day") << QByteArray("2024-02-29T00:00:00Z") << qint64(1709164800000000) << true
                              << QByteArray("2024-02-29T00:00:00.000Z");
    // One microsecond before the epoch gives a count of -1, which must be written as the previous
    // second plus .999999, not as a negative fraction.
    QTest::newRow("just before the epoch") << QByteArray("1969-12-31T23:59:59.999999Z") << qint64(-1) << true
                                           << QByteArray("1969-12-31T23:59:59.999999Z");
    QTest::newRow("year 1") << QByteArray("0001-01-01T00:00:00Z") << qint64(-62135596800000000) << true
                            << QByteArray("0001-01-01T00:00:00.000Z");
    QTest::newRow("year 9999") << QByteArray("9999-12-31T23:59:59.999999Z") << qint64(253402300799999999)
                               << true << QByteArray("9999-12-31T23:59:59.999999Z");
    // Years past 9999 are written with a sign and six digits. A five-digit year without a sign is
    // also read, so both rows give the same instant and the same text.
    QTest::newRow("year 10000 takes a sign")
        << QByteArray("+010000-01-01T00:00:00Z") << qint64(253402300800000000) << true
        << QByteArray("+010000-01-01T00:00:00.000Z");
    QTest::newRow("five-digit year without sign")
        << QByteArray("10000-01-01T00:00:00Z") << qint64(253402300800000000) << true
        << QByteArray("+010000-01-01T00:00:00.000Z");
    // Year 0 is the year before year 1: its 31 December lies exactly one day, 86400000000 µs,
    // before 0001-01-01. Negative years keep a minus sign with four digits, or six for -10000.
    QTest::newRow("year 0") << QByteArray("0000-12-31T00:00:00Z") << qint64(-62135683200000000) << true
                            << QByteArray("0000-12-31T00:00:00.000Z");
    QTest::newRow("year -1") << QByteArray("-0001-12-31T00:00:00Z") << qint64(-62167305600000000) << true
                             << QByteArray("-0001-12-31T00:00:00.000Z");
    QTest::newRow("year -10000") << QByteArray("-010000-01-01T00:00:00Z") << qint64(-377736739200000000)
                                 << true << QByteArray("-010000-01-01T00:00:00.000Z");
}

// Each row checks the instant, the UTC flag and the written text. It then checks that parsing the
// written text gives an equal value, so formatting loses neither digits nor the kind of zone.
void TestDateTime::parseAndFormat() {
    QFETCH(QByteArray, text);
    QFETCH(qint64, micros);
    QFETCH(bool, utc);
    QFETCH(QByteArray, written);

    const DateTime value = tavrin::parseDateTime(text.toStdString());
    QCOMPARE(value.microsecondsSinceEpoch(), micros);
    QCOMPARE(value.isUtc(), utc);
    QCOMPARE(QByteArray::fromStdString(tavrin::formatDateTime(value)), written);
    QCOMPARE(tavrin::parseDateTime(tavrin::formatDateTime(value)), value);
}

// The format is strict. It needs two-digit month, day and time fields and T, t or a space between
// date and time, with at least hours and minutes. A zone must be Z or ±HH, ±HHMM or ±HH:MM, with
// hours below 24 and minutes below 60. Surrounding space and trailing text are refused.
void TestDateTime::invalidText_data() {
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("empty") << QByteArray("");
    QTest::newRow("words") << QByteArray("yesterday");
    QTest::newRow("epoch seconds") << QByteArray("1700000000");
    QTest::newRow("date only") << QByteArray("2024-05-01");
    QTest::newRow("hour only") << QByteArray("2024-05-01T10");
    QTest::newRow("one-digit month") << QByteArray("2024-5-01T10:00:00");
    QTest::newRow("compact date") << QByteArray("20240501T100000");
    QTest::newRow("three-digit year") << QByteArray("202-05-01T10:00:00");
    QTest::newRow("seven-digit year") << QByteArray("+1000000-01-01T00:00:00Z");
    QTest::newRow("other separator") << QByteArray("2024-05-01X10:00:00");
    QTest::newRow("month 13") << QByteArray("2024-13-01T10:00:00");
    QTest::newRow("month 0") << QByteArray("2024-00-01T10:00:00");
    QTest::newRow("29 February of a common year") << QByteArray("2023-02-29T10:00:00");
    QTest::newRow("31 April") << QByteArray("2024-04-31T10:00:00");
    QTest::newRow("hour 24") << QByteArray("2024-05-01T24:00:00");
    QTest::newRow("minute 60") << QByteArray("2024-05-01T10:60:00");
    QTest::newRow("second 60") << QByteArray("2024-05-01T10:00:60");
    QTest::newRow("dot without digits") << QByteArray("2024-05-01T10:00:00.Z");
    QTest::newRow("fraction without seconds") << QByteArray("2024-05-01T10:00.5");
    QTest::newRow("one-digit offset") << QByteArray("2024-05-01T10:00:00+5");
    QTest::newRow("three-digit offset") << QByteArray("2024-05-01T10:00:00+053");
    QTest::newRow("offset hour 24") << QByteArray("2024-05-01T10:00:00+24:00");
    QTest::newRow("offset minute 60") << QByteArray("2024-05-01T10:00:00+05:60");
    QTest::newRow("space before zone") << QByteArray("2024-05-01T10:00:00 Z");
    QTest::newRow("zone twice") << QByteArray("2024-05-01T10:00:00ZZ");
    QTest::newRow("leading space") << QByteArray(" 2024-05-01T10:00:00");
    QTest::newRow("trailing text") << QByteArray("2024-05-01T10:00:00Z[UTC]");
    // The explicit length keeps the NUL and the Z in the array, and invalidText passes all 21
    // bytes as a string_view, so the NUL must be refused instead of ending the text.
    QTest::newRow("embedded NUL") << QByteArray("2024-05-01T10:00:00\0Z", 21);
    // Fullwidth digits are not ASCII, and only ASCII 0 to 9 count as digits.
    QTest::newRow("non-ASCII digits") << QByteArray("２０２４-05-01T10:00:00");
    // Six digits fit the syntax, but year 300000 lies outside the range DateTime holds, so this is
    // still a FormatError and not std::out_of_range.
    QTest::newRow("beyond the supported range") << QByteArray("300000-01-01T00:00:00Z");
    QTest::newRow("beyond the range, negative") << QByteArray("-300000-01-01T00:00:00");
}

void TestDateTime::invalidText() {
    QFETCH(QByteArray, text);
    QVERIFY_THROWS_EXCEPTION(tavrin::FormatError,
                             tavrin::parseDateTime(std::string_view(text.data(), text.size())));
}

// Wall-clock texts around daylight-saving changes, in a zone that has them.
void TestDateTime::localWallClock_data() {
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("asUtc");
    QTest::addColumn<QByteArray>("writtenBack");

    QTest::newRow("winter") << QByteArray(kNewYork) << QByteArray("2024-01-15T12:00:00")
                            << QByteArray("2024-01-15T17:00:00.000Z")
                            << QByteArray("2024-01-15T12:00:00.000");
    QTest::newRow("summer") << QByteArray(kNewYork) << QByteArray("2024-07-01T12:00:00")
                            << QByteArray("2024-07-01T16:00:00.000Z")
                            << QByteArray("2024-07-01T12:00:00.000");
    // 02:30 does not exist on this day in the kNewYork zone. It is read with the offset in force
    // before the gap, giving 07:30 UTC, and is written back as 03:30 local.
    QTest::newRow("skipped hour moves forward")
        << QByteArray(kNewYork) << QByteArray("2024-03-10T02:30:00") << QByteArray("2024-03-10T07:30:00.000Z")
        << QByteArray("2024-03-10T03:30:00.000");
    // 01:30 happens twice when the clocks go back. The first one, still at the summer offset four
    // hours behind UTC, is chosen, giving 05:30 UTC.
    QTest::newRow("repeated hour is the first one")
        << QByteArray(kNewYork) << QByteArray("2024-11-03T01:30:00") << QByteArray("2024-11-03T05:30:00.000Z")
        << QByteArray("2024-11-03T01:30:00.000");
    // In a POSIX TZ string the sign is inverted, so -5:30 means five and a half hours ahead of
    // UTC, and 10:00 local is 04:30 UTC.
    QTest::newRow("half-hour zone") << QByteArray("<+0530>-5:30") << QByteArray("2024-05-01T10:00:00")
                                    << QByteArray("2024-05-01T04:30:00.000Z")
                                    << QByteArray("2024-05-01T10:00:00.000");
    QTest::newRow("UTC zone") << QByteArray("UTC0") << QByteArray("2024-05-01T10:00:00.5")
                              << QByteArray("2024-05-01T10:00:00.500Z")
                              << QByteArray("2024-05-01T10:00:00.500");
}

// This guard is local to the function, so it lasts only for this row. The last check converts to
// UTC and back to local and expects the same wall-clock text as formatting the parsed value
// directly.
void TestDateTime::localWallClock() {
    QFETCH(QByteArray, zone);
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, asUtc);
    QFETCH(QByteArray, writtenBack);

    const ZoneGuard guard(zone.constData());
    const DateTime value = tavrin::parseDateTime(text.toStdString());
    QVERIFY(!value.isUtc());
    QCOMPARE(QByteArray::fromStdString(tavrin::formatDateTime(value.toUtc())), asUtc);
    QCOMPARE(QByteArray::fromStdString(tavrin::formatDateTime(value)), writtenBack);
    QCOMPARE(QByteArray::fromStdString(tavrin::formatDateTime(value.toUtc().toLocal())), writtenBack);
}

// 7000 µs is exactly 7 ms, so it is written with three digits; 250 µs is not a whole millisecond
// and needs six.
void TestDateTime::fromFields_data() {
    QTest::addColumn<bool>("utc");
    QTest::addColumn<int>("microsecond");
    QTest::addColumn<QByteArray>("written");

    QTest::newRow("local") << false << 0 << QByteArray("2024-05-01T10:00:00.000");
    QTest::newRow("local with 250 microseconds") << false << 250 << QByteArray("2024-05-01T10:00:00.000250");
    QTest::newRow("local with milliseconds only") << false << 7000 << QByteArray("2024-05-01T10:00:00.007");
    QTest::newRow("UTC") << true << 0 << QByteArray("2024-05-01T10:00:00.000Z");
    QTest::newRow("UTC with 999999 microseconds")
        << true << 999999 << QByteArray("2024-05-01T10:00:00.999999Z");
}

// civil() must give back the fields the value was built from, so building from fields and reading
// them back loses nothing in either UTC or local form.
void TestDateTime::fromFields() {
    QFETCH(bool, utc);
    QFETCH(int, microsecond);
    QFETCH(QByteArray, written);

    const CivilTime fields{2024, 5, 1, 10, 0, 0, microsecond};
    const DateTime value = utc ? DateTime::utc(fields) : DateTime::local(fields);
    QCOMPARE(value.isUtc(), utc);
    QCOMPARE(QByteArray::fromStdString(tavrin::formatDateTime(value)), written);
    QCOMPARE(value.civil(), fields);
}

void TestDateTime::invalidFields_data() {
    QTest::addColumn<qint64>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    QTest::addColumn<int>("hour");
    QTest::addColumn<int>("microsecond");

    QTest::newRow("month 13") << qint64(2024) << 13 << 1 << 0 << 0;
    QTest::newRow("30 February") << qint64(2024) << 2 << 30 << 0 << 0;
    QTest::newRow("hour -1") << qint64(2024) << 5 << 1 << -1 << 0;
    QTest::newRow("a whole second of microseconds") << qint64(2024) << 5 << 1 << 0 << 1000000;
    QTest::newRow("year beyond the range") << qint64(300000) << 1 << 1 << 0 << 0;
    QTest::newRow("huge year") << std::numeric_limits<qint64>::max() << 1 << 1 << 0 << 0;
}

// Each row breaks one field, and both constructors must throw std::out_of_range. The rows include
// 30 February of leap year 2024 and a year of qint64's maximum, which fits the field but not the
// range.
void TestDateTime::invalidFields() {
    QFETCH(qint64, year);
    QFETCH(int, month);
    QFETCH(int, day);
    QFETCH(int, hour);
    QFETCH(int, microsecond);

    const CivilTime fields{year, month, day, hour, 0, 0, microsecond};
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, DateTime::utc(fields));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, DateTime::local(fields));
}

void TestDateTime::qtConversions() {
    // QDateTime keeps only milliseconds, so .123456 goes out as 123 ms and comes back as .123Z,
    // while the UTC kind survives both ways.
    const DateTime utc = tavrin::parseDateTime("2024-05-01T10:00:00.123456Z");
    const QDateTime qUtc = utc.toQDateTime();
    QCOMPARE(qUtc.timeSpec(), Qt::UTC);
    QCOMPARE(qUtc, QDateTime(QDate(2024, 5, 1), QTime(10, 0, 0, 123), Qt::UTC));
    QCOMPARE(DateTime::fromQDateTime(qUtc), tavrin::parseDateTime("2024-05-01T10:00:00.123Z"));

    const DateTime local = tavrin::parseDateTime("2024-05-01T10:00:00");
    const QDateTime qLocal = local.toQDateTime();
    QCOMPARE(qLocal.timeSpec(), Qt::LocalTime);
    QCOMPARE(qLocal.time(), QTime(10, 0));
    QCOMPARE(DateTime::fromQDateTime(qLocal), local);

    // A date-time with an offset is one instant: it becomes a UTC value, as a text with an offset does.
    const QDateTime withOffset(QDate(2024, 5, 1), QTime(13, 0), Qt::OffsetFromUTC, 3 * 3600);
    QCOMPARE(DateTime::fromQDateTime(withOffset), tavrin::parseDateTime("2024-05-01T10:00:00Z"));

    // A default QDateTime is invalid and converts to no value instead of throwing.
    QCOMPARE(DateTime::fromQDateTime(QDateTime()), std::nullopt);
}

// kMaxMicroseconds bounds the count on both sides of the epoch. Adding one microsecond past it, or
// an amount near qint64's limits where the sum itself would overflow, must throw
// std::out_of_range.
void TestDateTime::rangeLimits() {
    const DateTime latest = DateTime::fromMicrosecondsSinceEpoch(DateTime::kMaxMicroseconds, true);
    QCOMPARE(tavrin::parseDateTime(tavrin::formatDateTime(latest)), latest);
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, latest.plus(std::chrono::microseconds(1)));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range,
                             latest.plus(std::chrono::microseconds(std::numeric_limits<qint64>::max())));
    // The earliest value is local, and formatting and reparsing it must keep it local at the
    // negative limit.
    const DateTime earliest = DateTime::fromMicrosecondsSinceEpoch(-DateTime::kMaxMicroseconds, false);
    QCOMPARE(tavrin::parseDateTime(tavrin::formatDateTime(earliest)).isUtc(), false);
    QVERIFY_THROWS_EXCEPTION(std::out_of_range,
                             earliest.plus(std::chrono::microseconds(std::numeric_limits<qint64>::min())));
    // qint64's minimum is one below minus its maximum, so it lies outside -kMaxMicroseconds.
    QVERIFY_THROWS_EXCEPTION(std::out_of_range,
                             DateTime::fromMicrosecondsSinceEpoch(std::numeric_limits<qint64>::min(), true));
    // A negative duration moves back: one day is 86400 s times 1000000 µs, and subtracting it from
    // the latest value stays in range.
    QCOMPARE(latest.plus(std::chrono::hours(-24)).microsecondsSinceEpoch(),
             DateTime::kMaxMicroseconds - qint64(86400) * 1000000);
}

QTEST_GUILESS_MAIN(TestDateTime)
#include "tst_date_time.moc"
