// The reminder's times and texts: local wall time in (the pickers) and out (the stored text, the
// instant it fires, the texts shown), across daylight-saving changes, with the machine's zone
// pinned by TZ for each case.

#include "../../models/zone_guard.h"
#include "organisation/reminders/core/reminder_format.h"
#include "organisation/reminders/core/reminder_time.h"

#include <QTest>
#include <chrono>

// The metatypes are declared so that QTest data columns can carry these types.
Q_DECLARE_METATYPE(std::optional<tavrin::DateTime>)
Q_DECLARE_METATYPE(tavrin::CivilTime)

using namespace tavrin;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// This is a POSIX TZ rule: UTC+1 in winter and UTC+2 in summer, changing on the last Sunday of
// March and of October. The "/3" makes the October change happen at 03:00 local time.
constexpr const char *kBerlin = "CET-1CEST,M3.5.0,M10.5.0/3";

// Seconds default to 0, and the last field is always 0.
CivilTime at(int year, int month, int day, int hour, int minute, int second = 0) {
    return CivilTime{year, month, day, hour, minute, second, 0};
}

} // namespace

class TstReminderTime : public QObject {
    Q_OBJECT

private slots:
    void wallTimeInAndOut_data();
    void wallTimeInAndOut();
    void pickedTimeOutOfRange_data();
    void pickedTimeOutOfRange();
    void timeUntil_data();
    void timeUntil();
    void reminderDateTimeText();
    void initialTime_data();
    void initialTime();
    void selectableDays();
    void quickChoices_data();
    void quickChoices();
};

// A picked day and time -> the text written to remind_at -> the UTC instant it fires; and the
// text read back shows the same wall time.
void TstReminderTime::wallTimeInAndOut_data() {
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QDate>("day");
    QTest::addColumn<int>("hour");
    QTest::addColumn<int>("minute");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("firesUtc");
    QTest::addColumn<QString>("shown");
    const QByteArray berlin(kBerlin);
    const QByteArray newYork(kNewYork);
    // Moscow is UTC+3 all year, so 09:07 local fires at 06:07Z.
    QTest::addRow("Moscow, no daylight saving")
        << QByteArray(kMoscow) << QDate(2025, 3, 5) << 9 << 7 << u"2025-03-05T09:07:00.000"_s
        << u"2025-03-05T06:07:00.000Z"_s << u"05.03.2025 09:07"_s;
    QTest::addRow("Berlin winter") << berlin << QDate(2025, 1, 15) << 9 << 0 << u"2025-01-15T09:00:00.000"_s
                                   << u"2025-01-15T08:00:00.000Z"_s << u"15.01.2025 09:00"_s;
    QTest::addRow("Berlin summer") << berlin << QDate(2025, 7, 15) << 9 << 0 << u"2025-07-15T09:00:00.000"_s
                                   << u"2025-07-15T07:00:00.000Z"_s << u"15.07.2025 09:00"_s;
    QTest::addRow("Berlin, the day clocks go forward, before")
        << berlin << QDate(2025, 3, 30) << 1 << 59 << u"2025-03-30T01:59:00.000"_s
        << u"2025-03-30T00:59:00.000Z"_s << u"30.03.2025 01:59"_s;
    // 02:30 does not exist on that day, because clocks jump from 02:00 to 03:00. The picked time
    // moves one hour forward to 03:30 CEST, which is 01:30Z.
    QTest::addRow("Berlin, a skipped time moves past the gap")
        << berlin << QDate(2025, 3, 30) << 2 << 30 << u"2025-03-30T03:30:00.000"_s
        << u"2025-03-30T01:30:00.000Z"_s << u"30.03.2025 03:30"_s;
    QTest::addRow("Berlin, the day clocks go forward, after")
        << berlin << QDate(2025, 3, 30) << 9 << 0 << u"2025-03-30T09:00:00.000"_s
        << u"2025-03-30T07:00:00.000Z"_s << u"30.03.2025 09:00"_s;
    // 02:30 happens twice on that day. The first occurrence is still at UTC+2, so it fires at
    // 00:30Z rather than 01:30Z.
    QTest::addRow("Berlin, a repeated time is its first occurrence")
        << berlin << QDate(2025, 10, 26) << 2 << 30 << u"2025-10-26T02:30:00.000"_s
        << u"2025-10-26T00:30:00.000Z"_s << u"26.10.2025 02:30"_s;
    QTest::addRow("Berlin, the day clocks go back, after")
        << berlin << QDate(2025, 10, 26) << 9 << 0 << u"2025-10-26T09:00:00.000"_s
        << u"2025-10-26T08:00:00.000Z"_s << u"26.10.2025 09:00"_s;
    // 02:15 is skipped in New York too. It becomes 03:15 EDT (UTC-4), which is 07:15Z.
    QTest::addRow("New York, spring gap")
        << newYork << QDate(2025, 3, 9) << 2 << 15 << u"2025-03-09T03:15:00.000"_s
        << u"2025-03-09T07:15:00.000Z"_s << u"09.03.2025 03:15"_s;
    // After the fall change New York is on EST (UTC-5), so midnight fires at 05:00Z.
    QTest::addRow("New York, midnight after the fall change")
        << newYork << QDate(2025, 11, 3) << 0 << 0 << u"2025-11-03T00:00:00.000"_s
        << u"2025-11-03T05:00:00.000Z"_s << u"03.11.2025 00:00"_s;
}

void TstReminderTime::wallTimeInAndOut() {
    QFETCH(QByteArray, zone);
    QFETCH(QDate, day);
    QFETCH(int, hour);
    QFETCH(int, minute);
    QFETCH(QString, stored);
    QFETCH(QString, firesUtc);
    QFETCH(QString, shown);
    // The guard lives until the end of the row, so TZ is restored before the next row sets its
    // own.
    const ZoneGuard guard(zone.constData());
    const std::optional<DateTime> picked = reminderTimeFrom(day, hour, minute);
    QVERIFY(picked.has_value());
    // The picked value keeps local wall time, which is why the stored text has no Z.
    QVERIFY(!picked->isUtc());
    QCOMPARE(QString::fromStdString(formatDateTime(*picked)), stored);
    QCOMPARE(QString::fromStdString(formatDateTime(reminderInstant(*picked))), firesUtc);
    QCOMPARE(formatReminderDateTime(*picked), shown);
    // Read back from the column after a restart: the same wall time and the same instant.
    const DateTime readBack = parseDateTime(stored.toStdString());
    QCOMPARE(formatReminderDateTime(readBack), shown);
    QCOMPARE(QString::fromStdString(formatDateTime(reminderInstant(readBack))), firesUtc);
}

void TstReminderTime::pickedTimeOutOfRange_data() {
    QTest::addColumn<QDate>("day");
    QTest::addColumn<int>("hour");
    QTest::addColumn<int>("minute");
    // An invalid day, or an hour or minute outside 0–23 or 0–59, gives nullopt instead of a time.
    QTest::addRow("invalid day") << QDate() << 9 << 0;
    QTest::addRow("hour 24") << QDate(2025, 3, 5) << 24 << 0;
    QTest::addRow("minute 60") << QDate(2025, 3, 5) << 9 << 60;
    QTest::addRow("negative hour") << QDate(2025, 3, 5) << -1 << 0;
}

void TstReminderTime::pickedTimeOutOfRange() {
    QFETCH(QDate, day);
    QFETCH(int, hour);
    QFETCH(int, minute);
    QCOMPARE(reminderTimeFrom(day, hour, minute), std::nullopt);
}

void TstReminderTime::timeUntil_data() {
    QTest::addColumn<qint64>("micros");
    QTest::addColumn<QString>("expected");
    const auto us = [](auto d) {
        return qint64(std::chrono::duration_cast<std::chrono::microseconds>(d).count());
    };
    // Any negative span, even 1 µs, reads as now, while zero still counts down in minutes. After
    // that come hours below a day, then days below 30. Past that come months as whole 30-day units
    // rounded down: 59 days gives 1, 60 gives 2, and 1825/30 = 60.8 gives 60.
    QTest::addRow("one microsecond ago") << qint64(-1) << u"сейчас"_s;
    QTest::addRow("zero") << qint64(0) << u"через 0 мин"_s;
    QTest::addRow("59:59") << us(59min + 59s) << u"через 59 мин"_s;
    QTest::addRow("one hour") << us(60min) << u"через 1 ч"_s;
    QTest::addRow("23:59") << us(23h + 59min) << u"через 23 ч"_s;
    QTest::addRow("one day") << us(24h) << u"через 1 дн"_s;
    QTest::addRow("29 days 23 hours") << us(24h * 29 + 23h) << u"через 29 дн"_s;
    QTest::addRow("30 days") << us(24h * 30) << u"через 1 мес"_s;
    QTest::addRow("59 days") << us(24h * 59) << u"через 1 мес"_s;
    QTest::addRow("60 days") << us(24h * 60) << u"через 2 мес"_s;
    QTest::addRow("five years") << us(24h * 1825) << u"через 60 мес"_s;
}

void TstReminderTime::timeUntil() {
    QFETCH(qint64, micros);
    QFETCH(QString, expected);
    QCOMPARE(formatTimeUntil(std::chrono::microseconds(micros)), expected);
}

void TstReminderTime::reminderDateTimeText() {
    const ZoneGuard guard(kMoscow);
    QCOMPARE(formatReminderDateTime(DateTime::local(at(2025, 3, 5, 9, 7))), u"05.03.2025 09:07"_s);
    // A UTC value is shown as the local wall time of the same instant.
    QCOMPARE(formatReminderDateTime(DateTime::utc(at(2025, 12, 31, 21, 30))), u"01.01.2026 00:30"_s);
}

void TstReminderTime::initialTime_data() {
    QTest::addColumn<std::optional<DateTime>>("remindAt");
    QTest::addColumn<QString>("expected");
    // The rows are built in a call of their own, outside the test function's guard, and they hold
    // local values. So the zone is pinned here too.
    const ZoneGuard guard(kMoscow);
    QTest::addRow("no reminder: this time tomorrow")
        << std::optional<DateTime>() << u"2025-03-06T10:20:30.000"_s;
    QTest::addRow("a reminder ahead: that time")
        << std::optional<DateTime>(DateTime::local(at(2025, 4, 1, 8, 0))) << u"2025-04-01T08:00:00.000"_s;
    QTest::addRow("a reminder passed: this time tomorrow")
        << std::optional<DateTime>(DateTime::local(at(2025, 3, 5, 9, 0))) << u"2025-03-06T10:20:30.000"_s;
    // A reminder equal to now counts as passed: only a time strictly ahead is kept.
    QTest::addRow("a reminder right now has passed")
        << std::optional<DateTime>(DateTime::local(at(2025, 3, 5, 10, 20, 30)))
        << u"2025-03-06T10:20:30.000"_s;
}

void TstReminderTime::initialTime() {
    QFETCH(std::optional<DateTime>, remindAt);
    QFETCH(QString, expected);
    const ZoneGuard guard(kMoscow);
    const DateTime now = DateTime::local(at(2025, 3, 5, 10, 20, 30));
    QCOMPARE(QString::fromStdString(formatDateTime(initialReminderTime(remindAt, now))), expected);
}

void TstReminderTime::selectableDays() {
    const ZoneGuard guard(kMoscow);
    // At 23:59, today is still the first selectable day, and the last one is 1825 days later.
    const DateTime now = DateTime::local(at(2025, 3, 5, 23, 59));
    QCOMPARE(firstReminderDate(now), QDate(2025, 3, 5));
    QCOMPARE(lastReminderDate(now), QDate(2025, 3, 5).addDays(1825));
}

void TstReminderTime::quickChoices_data() {
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<CivilTime>("now");
    QTest::addColumn<QStringList>("expected");
    // The hour ahead, 10:20:30 + 1 h, shows as 11:20, and the check at the end confirms its
    // seconds are dropped. The week choice keeps the wall time of now.
    QTest::addRow("morning") << QByteArray(kMoscow) << at(2025, 3, 5, 10, 20, 30)
                             << QStringList{
                                    u"Через час 05.03.2025 11:20"_s, u"Сегодня вечером 05.03.2025 18:00"_s,
                                    u"Завтра утром 06.03.2025 09:00"_s, u"Через неделю 12.03.2025 10:20"_s};
    // At 17:00 no tonight choice is offered, even though 18:00 is still ahead.
    QTest::addRow("evening: no choice for tonight")
        << QByteArray(kMoscow) << at(2025, 3, 5, 17, 0)
        << QStringList{u"Через час 05.03.2025 18:00"_s, u"Завтра утром 06.03.2025 09:00"_s,
                       u"Через неделю 12.03.2025 17:00"_s};
    // Adding an hour to 23:30 crosses into the next day and the next year.
    QTest::addRow("late at night: the hour ahead is tomorrow")
        << QByteArray(kMoscow) << at(2025, 12, 31, 23, 30)
        << QStringList{u"Через час 01.01.2026 00:30"_s, u"Завтра утром 01.01.2026 09:00"_s,
                       u"Через неделю 07.01.2026 23:30"_s};
    // 18:00 CET is 17:00Z. A week later, 18:00 CEST is 16:00Z, so only 167 hours pass while the
    // wall time stays 18:00.
    QTest::addRow("a week across the spring change keeps the wall time")
        << QByteArray(kBerlin) << at(2025, 3, 27, 18, 0)
        << QStringList{u"Через час 27.03.2025 19:00"_s, u"Завтра утром 28.03.2025 09:00"_s,
                       u"Через неделю 03.04.2025 18:00"_s};
}

void TstReminderTime::quickChoices() {
    QFETCH(QByteArray, zone);
    QFETCH(CivilTime, now);
    QFETCH(QStringList, expected);
    const ZoneGuard guard(zone.constData());
    QStringList got;
    for (const ReminderQuickChoice &choice : reminderQuickChoices(DateTime::local(now))) {
        got << choice.label + u" "_s + formatReminderDateTime(choice.time);
        // Every choice must have zero seconds, since its shown text carries none.
        QCOMPARE(choice.time.civil().second, 0);
    }
    QCOMPARE(got, expected);
}

QTEST_GUILESS_MAIN(TstReminderTime)
#include "tst_reminder_time.moc"
