#pragma once

// "5 минут назад", "через 3 часа": a moment relative to now, in words.
//
// The distance between the two moments picks the phrase (the usual relative-time thresholds):
//   under 45 s                  a moment          "только что" / "через несколько секунд"
//   45 s to under 90 s          one minute        "минуту назад" / "через минуту"
//   90 s to under 45 min        minutes, rounded  "5 минут назад" / "через 5 минут"
//   45 min to under 90 min      one hour          "час назад" / "через час"
//   90 min to under 24 h        hours, rounded    "3 часа назад" / "через 3 часа"
//   24 h to under 48 h          one day           "день назад" / "через день"
//   48 h to under 30 days       days, rounded     "5 дней назад" / "через 5 дней"
//   30 to under 60 days         one month         "месяц назад" / "через месяц"
//   60 to under 365 days        days / 30, rounded "2 месяца назад" / "через 2 месяца"
//   365 to under 730 days       one year          "год назад" / "через год"
//   730 days and more           days / 365, rounded "5 лет назад" / "через 5 лет"
// Rounding is to nearest, halves away from zero. One day is a span of 24 hours, not the calendar
// day before, hence "день назад" rather than "вчера".

#include <QDateTime>
#include <QHash>
#include <QString>
#include <memory>

namespace tavrin {

// How far a moment is from now, as a message set sees it. `count` is 1 for the one-unit phrases
// ("минуту назад") and 0 for the moment; otherwise the rounded number of units.
struct RelativeSpan {
    enum class Unit { Moment, Minute, Hour, Day, Month, Year };
    Unit unit = Unit::Moment;
    qint64 count = 0;
    bool future = false;

    friend bool operator==(const RelativeSpan &, const RelativeSpan &) = default;
};

// The span between `when` and `now` by the thresholds above.
RelativeSpan relativeSpan(const QDateTime &when, const QDateTime &now);

// The Russian plural form of a count: `one` for 1, 21, 101 ...; `few` for 2-4, 22-24 ...; `many`
// for 0, 5-20, 11-14, 111-114 .... The sign does not matter.
QString russianPlural(qint64 n, const QString &one, const QString &few, const QString &many);

// The words of one language.
class RelativeTimeMessages {
public:
    virtual ~RelativeTimeMessages() = default;
    virtual QString phrase(const RelativeSpan &span) const = 0;
};

class RussianRelativeTimeMessages final : public RelativeTimeMessages {
public:
    QString phrase(const RelativeSpan &span) const override;
};

class EnglishRelativeTimeMessages final : public RelativeTimeMessages {
public:
    QString phrase(const RelativeSpan &span) const override;
};

// The formatter with its message sets by locale name and its default locale. The application
// scope owns one; a fresh one knows "en" and uses it by default, like the usual formatters, and
// start-up switches it to Russian with useRussianRelativeTime().
class RelativeTime {
public:
    RelativeTime();

    // Adds or replaces the message set of a locale. A null set is ignored.
    void setLocaleMessages(const QString &locale, std::shared_ptr<const RelativeTimeMessages> messages);
    bool hasLocale(const QString &locale) const;

    // False, and the default unchanged, for a locale without a message set.
    bool setDefaultLocale(const QString &locale);
    QString defaultLocale() const;

    // The phrase for `when` seen from `now` in the default locale, or in `locale` when that has a
    // message set. An invalid `when` or `now` gives the empty text.
    QString format(const QDateTime &when, const QDateTime &now) const;
    QString format(const QDateTime &when, const QDateTime &now, const QString &locale) const;
    // Seen from the current time.
    QString format(const QDateTime &when) const;

private:
    QHash<QString, std::shared_ptr<const RelativeTimeMessages>> m_messages;
    QString m_defaultLocale;
};

// The start-up step: registers the Russian messages under "ru" and makes "ru" the default, so that
// no call site has to name a locale.
void useRussianRelativeTime(RelativeTime &relativeTime);

} // namespace tavrin
