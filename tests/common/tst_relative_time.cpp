/*
 * Checks the Russian plural choice and the relative-time formatter against one fixed UTC moment.
 * Data functions feed rows of counts or second offsets. Each test builds its own RelativeTime,
 * switches it to Russian with useRussianRelativeTime where needed, and compares format(moment,
 * reference) with the expected phrase. Further tests cover locale registration and fallback,
 * copies keeping their own default locale, instants written in another zone, and invalid moments,
 * which yield an empty string.
 */
#include "common/relative_time.h"

#include <QTest>
#include <QTimeZone>
#include <limits>

using namespace tavrin;

namespace {

// A fixed moment in UTC, so that no daylight-saving change falls inside a span.
const QDateTime now(QDate(2025, 3, 5), QTime(12, 0), Qt::UTC);

// Spans are in seconds because every offset goes through QDateTime::addSecs. With a UTC reference
// a day is always 86400 of them.
constexpr qint64 minute = 60;
constexpr qint64 hour = 60 * minute;
constexpr qint64 day = 24 * hour;

// Messages that reduce a span to its bare count, so the locales test can tell which messages a
// formatter used: five minutes ago comes out as "5".
class FixedMessages final : public RelativeTimeMessages {
public:
    QString phrase(const RelativeSpan &span) const override { return QString::number(span.count); }
};

} // namespace

class TstRelativeTime : public QObject {
    Q_OBJECT

private slots:
    void plural_data();
    void plural();
    void russian_data();
    void russian();
    void english_data();
    void english();
    void locales();
    void instantsAcrossZones();
    void invalidMoments();
};

// The rows follow the Russian rule. A last digit of 1 takes the one form and 2 to 4 the few form;
// all else takes many, and last two digits of 11 to 14 always take many. So 21 and 101 are one,
// 111, 112 and 114 are many, and 122 is few.
void TstRelativeTime::plural_data() {
    QTest::addColumn<qint64>("n");
    QTest::addColumn<QString>("expected");

    const auto one = QStringLiteral("день");
    const auto few = QStringLiteral("дня");
    const auto many = QStringLiteral("дней");
    QTest::newRow("0") << qint64(0) << many;
    QTest::newRow("1") << qint64(1) << one;
    QTest::newRow("2") << qint64(2) << few;
    QTest::newRow("4") << qint64(4) << few;
    QTest::newRow("5") << qint64(5) << many;
    QTest::newRow("11") << qint64(11) << many;
    QTest::newRow("12") << qint64(12) << many;
    QTest::newRow("14") << qint64(14) << many;
    QTest::newRow("20") << qint64(20) << many;
    QTest::newRow("21") << qint64(21) << one;
    QTest::newRow("22") << qint64(22) << few;
    QTest::newRow("24") << qint64(24) << few;
    QTest::newRow("25") << qint64(25) << many;
    QTest::newRow("101") << qint64(101) << one;
    QTest::newRow("111") << qint64(111) << many;
    QTest::newRow("112") << qint64(112) << many;
    QTest::newRow("114") << qint64(114) << many;
    QTest::newRow("122") << qint64(122) << few;
    QTest::newRow("1001") << qint64(1001) << one;
    // Negative counts are expected to be judged by their magnitude: -1 behaves like 1, -3 like 3
    // and -11 like 11.
    QTest::newRow("-1") << qint64(-1) << one;
    QTest::newRow("-3") << qint64(-3) << few;
    QTest::newRow("-11") << qint64(-11) << many;
    // The smallest qint64 has no positive counterpart, so it cannot simply be negated. The
    // expected many form matches its last two digits, 08.
    QTest::newRow("smallest") << std::numeric_limits<qint64>::min() << many; // ...808
}

void TstRelativeTime::plural() {
    QFETCH(qint64, n);
    QFETCH(QString, expected);
    QCOMPARE(russianPlural(n, QStringLiteral("день"), QStringLiteral("дня"), QStringLiteral("дней")),
             expected);
}

// Past rows trace the thresholds. Under 45 seconds is just now and 45 to 89 seconds is a single
// minute. From 90 seconds the count is rounded half up, so 150 s is 2.5 minutes and reads as 3.
// The same pattern repeats per unit: 45 minutes becomes an hour, 90 minutes 2 hours, 24 hours a
// day, 30 days a month and 365 days a year.
void TstRelativeTime::russian_data() {
    QTest::addColumn<qint64>("offset"); // seconds from now; negative is the past
    QTest::addColumn<QString>("expected");

    const auto row = [](const char *name, qint64 offset, const char *expected) {
        QTest::newRow(name) << offset << QString::fromUtf8(expected);
    };
    row("now", 0, "только что");
    row("44 s ago", -44, "только что");
    row("45 s ago", -45, "минуту назад");
    row("89 s ago", -89, "минуту назад");
    row("90 s ago rounds to 2 minutes", -90, "2 минуты назад");
    row("150 s ago rounds half up", -150, "3 минуты назад");
    row("5 minutes ago", -5 * minute, "5 минут назад");
    row("11 minutes ago", -11 * minute, "11 минут назад");
    row("21 minutes ago", -21 * minute, "21 минуту назад");
    row("22 minutes ago", -22 * minute, "22 минуты назад");
    row("44 minutes ago", -44 * minute, "44 минуты назад");
    row("45 minutes ago", -45 * minute, "час назад");
    row("89 minutes ago", -89 * minute, "час назад");
    row("90 minutes ago", -90 * minute, "2 часа назад");
    row("3 hours ago", -3 * hour, "3 часа назад");
    row("5 hours ago", -5 * hour, "5 часов назад");
    row("21 hours ago", -21 * hour, "21 час назад");
    // 23 h 59 min is about 23.98 hours and rounds to 24, yet stays in hours. The expected text
    // shows the unit is picked from the unrounded span.
    row("23:59 ago rounds to 24 hours", -(24 * hour - minute), "24 часа назад");
    row("24 hours ago", -day, "день назад");
    row("47 hours ago", -47 * hour, "день назад");
    row("48 hours ago", -2 * day, "2 дня назад");
    row("5 days ago", -5 * day, "5 дней назад");
    row("21 days ago", -21 * day, "21 день назад");
    row("29 days ago", -29 * day, "29 дней назад");
    row("30 days ago", -30 * day, "месяц назад");
    row("59 days ago", -59 * day, "месяц назад");
    row("60 days ago", -60 * day, "2 месяца назад");
    row("150 days ago", -150 * day, "5 месяцев назад");
    // 364 days is about 12.1 thirty-day months and still short of the 365-day year, hence 12
    // months.
    row("364 days ago", -364 * day, "12 месяцев назад");
    row("365 days ago", -365 * day, "год назад");
    row("729 days ago", -729 * day, "год назад");
    row("730 days ago", -730 * day, "2 года назад");
    row("5 years ago", -5 * 365 * day, "5 лет назад");
    row("21 years ago", -21 * 365 * day, "21 год назад");

    // Future spans have their own phrasing, so 30 seconds ahead is not just now but in a few
    // seconds.
    row("in 30 s", 30, "через несколько секунд");
    row("in 60 s", minute, "через минуту");
    row("in 5 minutes", 5 * minute, "через 5 минут");
    row("in 21 minutes", 21 * minute, "через 21 минуту");
    row("in an hour", hour, "через час");
    row("in 3 hours", 3 * hour, "через 3 часа");
    row("in 11 hours", 11 * hour, "через 11 часов");
    // 25 hours is past the 24-hour boundary and rounds to a single day.
    row("in 25 hours", 25 * hour, "через день");
    row("in 2 days", 2 * day, "через 2 дня");
    row("in 45 days", 45 * day, "через месяц");
    row("in 90 days", 90 * day, "через 3 месяца");
    row("in 400 days", 400 * day, "через год");
    row("in 3 years", 3 * 365 * day, "через 3 года");
}

void TstRelativeTime::russian() {
    QFETCH(qint64, offset);
    QFETCH(QString, expected);
    RelativeTime relativeTime;
    useRussianRelativeTime(relativeTime);
    QCOMPARE(relativeTime.format(now.addSecs(offset), now), expected);
}

void TstRelativeTime::english_data() {
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<QString>("expected");

    QTest::newRow("now") << qint64(0) << QStringLiteral("just now");
    QTest::newRow("a minute ago") << -minute << QStringLiteral("a minute ago");
    QTest::newRow("5 minutes ago") << -5 * minute << QStringLiteral("5 minutes ago");
    QTest::newRow("an hour ago") << -hour << QStringLiteral("an hour ago");
    QTest::newRow("in 3 days") << 3 * day << QStringLiteral("in 3 days");
    QTest::newRow("in a year") << 400 * day << QStringLiteral("in a year");
}

void TstRelativeTime::english() {
    QFETCH(qint64, offset);
    QFETCH(QString, expected);
    const RelativeTime relativeTime; // English until start-up switches it
    QCOMPARE(relativeTime.format(now.addSecs(offset), now), expected);
}

void TstRelativeTime::locales() {
    const QDateTime when = now.addSecs(-5 * minute);
    RelativeTime relativeTime;
    QCOMPARE(relativeTime.defaultLocale(), QStringLiteral("en"));
    QVERIFY(!relativeTime.hasLocale(QStringLiteral("ru")));

    // A locale without messages is refused and changes nothing.
    QVERIFY(!relativeTime.setDefaultLocale(QStringLiteral("ru")));
    QCOMPARE(relativeTime.format(when, now), QStringLiteral("5 minutes ago"));

    useRussianRelativeTime(relativeTime);
    QCOMPARE(relativeTime.defaultLocale(), QStringLiteral("ru"));
    QCOMPARE(relativeTime.format(when, now), QStringLiteral("5 минут назад"));
    // An explicit locale overrides the default for this one call only.
    QCOMPARE(relativeTime.format(when, now, QStringLiteral("en")), QStringLiteral("5 minutes ago"));
    // An unregistered locale falls back to the formatter's default, here Russian, not to English.
    QCOMPARE(relativeTime.format(when, now, QStringLiteral("de")), QStringLiteral("5 минут назад"));

    // Registering null messages leaves the locale unregistered, so it cannot become the default.
    relativeTime.setLocaleMessages(QStringLiteral("x"), nullptr);
    QVERIFY(!relativeTime.hasLocale(QStringLiteral("x")));
    relativeTime.setLocaleMessages(QStringLiteral("x"), std::make_shared<const FixedMessages>());
    QVERIFY(relativeTime.setDefaultLocale(QStringLiteral("x")));
    QCOMPARE(relativeTime.format(when, now), QStringLiteral("5"));

    // Copies are independent: one formatter's default does not leak into another.
    RelativeTime other = relativeTime;
    QVERIFY(other.setDefaultLocale(QStringLiteral("ru")));
    QCOMPARE(relativeTime.defaultLocale(), QStringLiteral("x"));
}

void TstRelativeTime::instantsAcrossZones() {
    // The same instant written in another zone is the same moment, not three hours away.
    RelativeTime relativeTime;
    useRussianRelativeTime(relativeTime);
    // toTimeZone keeps the instant and changes only the offset. format is expected to compare
    // instants, so the differing offset must not show up as a span.
    const QDateTime moscow = now.toTimeZone(QTimeZone(QByteArrayLiteral("Europe/Moscow")));
    QCOMPARE(relativeTime.format(moscow, now), QStringLiteral("только что"));
    QCOMPARE(relativeTime.format(moscow.addSecs(-3 * hour), now), QStringLiteral("3 часа назад"));
    // The current-time overload sees a moment just taken as now.
    QCOMPARE(relativeTime.format(QDateTime::currentDateTime()), QStringLiteral("только что"));
}

// An invalid moment on either side, and in the one-argument overload, gives an empty string rather
// than a phrase.
void TstRelativeTime::invalidMoments() {
    RelativeTime relativeTime;
    useRussianRelativeTime(relativeTime);
    QCOMPARE(relativeTime.format(QDateTime(), now), QString());
    QCOMPARE(relativeTime.format(now, QDateTime()), QString());
    QCOMPARE(relativeTime.format(QDateTime()), QString());
}

QTEST_GUILESS_MAIN(TstRelativeTime)
#include "tst_relative_time.moc"
