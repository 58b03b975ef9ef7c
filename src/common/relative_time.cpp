/*
 * Turns the distance between two moments into a RelativeSpan (unit, rounded count, direction),
 * then lets a per-language message set word it. relativeSpan does all the arithmetic and the
 * message sets only choose words. RelativeTime keeps the sets in a hash by locale name and falls
 * back to its default locale when asked for one it lacks.
 */
#include "relative_time.h"

#include <cmath>

namespace tavrin {

namespace {

// std::llround, so 2.5 becomes 3 and 44.5 minutes becomes 45; every value passed here is
// non-negative.
qint64 rounded(double value) {
    return std::llround(value); // halves away from zero
}

struct RussianUnitWords {
    const char16_t *one;
    const char16_t *few;
    const char16_t *many;
};

// Accusative after "через" and before "назад": "через минуту", "21 минуту назад".
RussianUnitWords russianWords(RelativeSpan::Unit unit) {
    switch (unit) {
    case RelativeSpan::Unit::Minute:
        return {u"минуту", u"минуты", u"минут"};
    case RelativeSpan::Unit::Hour:
        return {u"час", u"часа", u"часов"};
    case RelativeSpan::Unit::Day:
        return {u"день", u"дня", u"дней"};
    case RelativeSpan::Unit::Month:
        return {u"месяц", u"месяца", u"месяцев"};
    case RelativeSpan::Unit::Year:
        return {u"год", u"года", u"лет"};
    case RelativeSpan::Unit::Moment:
        break;
    }
    // Moment has no unit words: both phrase() methods return their fixed text before asking for
    // words, so these empty strings are not shown.
    return {u"", u"", u""};
}

struct EnglishUnitWords {
    const char16_t *single; // with its article
    const char16_t *plural;
};

EnglishUnitWords englishWords(RelativeSpan::Unit unit) {
    switch (unit) {
    case RelativeSpan::Unit::Minute:
        return {u"a minute", u"minutes"};
    case RelativeSpan::Unit::Hour:
        return {u"an hour", u"hours"};
    case RelativeSpan::Unit::Day:
        return {u"a day", u"days"};
    case RelativeSpan::Unit::Month:
        return {u"a month", u"months"};
    case RelativeSpan::Unit::Year:
        return {u"a year", u"years"};
    case RelativeSpan::Unit::Moment:
        break;
    }
    return {u"", u""};
}

} // namespace

RelativeSpan relativeSpan(const QDateTime &when, const QDateTime &now) {
    using Unit = RelativeSpan::Unit;
    // Positive when `when` lies before `now`, so a negative distance marks the future; the
    // thresholds below work on the magnitude, so both directions share them.
    const qint64 elapsedMs = when.msecsTo(now);
    const bool future = elapsedMs < 0;
    const double seconds = std::abs(static_cast<double>(elapsedMs)) / 1000.0;
    const double minutes = seconds / 60.0;
    const double hours = minutes / 60.0;
    const double days = hours / 24.0;

    // The checks run from the shortest span up and the first that holds wins; e.g. 100 minutes
    // fails minutes < 90, passes hours < 24 and gives Hour with llround(1.67) = 2.
    if (seconds < 45) {
        return {Unit::Moment, 0, future};
    }
    if (seconds < 90) {
        return {Unit::Minute, 1, future};
    }
    if (minutes < 45) {
        return {Unit::Minute, rounded(minutes), future};
    }
    if (minutes < 90) {
        return {Unit::Hour, 1, future};
    }
    if (hours < 24) {
        return {Unit::Hour, rounded(hours), future};
    }
    if (hours < 48) {
        return {Unit::Day, 1, future};
    }
    if (days < 30) {
        return {Unit::Day, rounded(days), future};
    }
    if (days < 60) {
        return {Unit::Month, 1, future};
    }
    if (days < 365) {
        // Months are 30-day blocks: 75 days gives 2.5, rounded to 3; 364 days gives 12.13, so 12.
        return {Unit::Month, rounded(days / 30.0), future};
    }
    if (days < 730) {
        return {Unit::Year, 1, future};
    }
    // Years are 365-day blocks: 1000 days gives 2.74, rounded to 3.
    return {Unit::Year, rounded(days / 365.0), future};
}

QString russianPlural(qint64 n, const QString &one, const QString &few, const QString &many) {
    // Through unsigned so that the smallest qint64 has a magnitude too.
    const quint64 magnitude = n < 0 ? 0 - static_cast<quint64>(n) : static_cast<quint64>(n);
    const quint64 lastDigit = magnitude % 10;
    const quint64 lastTwo = magnitude % 100;
    // Only the last two digits decide: 21 and 101 take `one` but 11 and 111 do not; 22 takes `few`
    // while 12 to 14 and 112 take `many`, as do endings 0 and 5 to 9.
    if (lastDigit == 1 && lastTwo != 11) {
        return one;
    }
    if (lastDigit >= 2 && lastDigit <= 4 && (lastTwo < 12 || lastTwo > 14)) {
        return few;
    }
    return many;
}

QString RussianRelativeTimeMessages::phrase(const RelativeSpan &span) const {
    if (span.unit == RelativeSpan::Unit::Moment) {
        return span.future ? QStringLiteral("через несколько секунд") : QStringLiteral("только что");
    }
    const RussianUnitWords words = russianWords(span.unit);
    // A count of 1 drops the number ("минуту"), and only the one-unit rows produce it, since every
    // rounded row starts at 2; any other count is a number plus its plural form, e.g. 21 gives "21
    // минуту", 3 gives "3 часа".
    const QString amount =
        span.count == 1 ? QString::fromUtf16(words.one)
                        : QString::number(span.count) + u' ' +
                              russianPlural(span.count, QString::fromUtf16(words.one),
                                            QString::fromUtf16(words.few), QString::fromUtf16(words.many));
    return span.future ? QStringLiteral("через ") + amount : amount + QStringLiteral(" назад");
}

QString EnglishRelativeTimeMessages::phrase(const RelativeSpan &span) const {
    if (span.unit == RelativeSpan::Unit::Moment) {
        return span.future ? QStringLiteral("in a few seconds") : QStringLiteral("just now");
    }
    const EnglishUnitWords words = englishWords(span.unit);
    // English has one plural form: count 1 gives the article form ("an hour"), any other count the
    // number and plural, e.g. "21 minutes".
    const QString amount = span.count == 1
                               ? QString::fromUtf16(words.single)
                               : QString::number(span.count) + u' ' + QString::fromUtf16(words.plural);
    return span.future ? QStringLiteral("in ") + amount : amount + QStringLiteral(" ago");
}

RelativeTime::RelativeTime()
    : m_defaultLocale(QStringLiteral("en")) {
    // The default locale has a set from the start, which the fallback in format() relies on.
    m_messages.insert(m_defaultLocale, std::make_shared<const EnglishRelativeTimeMessages>());
}

void RelativeTime::setLocaleMessages(const QString &locale,
                                     std::shared_ptr<const RelativeTimeMessages> messages) {
    if (messages) {
        // QHash::insert replaces an earlier set of the same locale.
        m_messages.insert(locale, std::move(messages));
    }
}

bool RelativeTime::hasLocale(const QString &locale) const {
    return m_messages.contains(locale);
}

bool RelativeTime::setDefaultLocale(const QString &locale) {
    if (!hasLocale(locale)) {
        return false;
    }
    m_defaultLocale = locale;
    return true;
}

QString RelativeTime::defaultLocale() const {
    return m_defaultLocale;
}

QString RelativeTime::format(const QDateTime &when, const QDateTime &now) const {
    return format(when, now, m_defaultLocale);
}

QString RelativeTime::format(const QDateTime &when, const QDateTime &now, const QString &locale) const {
    if (!when.isValid() || !now.isValid()) {
        return {};
    }
    // An unknown locale falls back to the default rather than failing, e.g. "de" with default "ru"
    // gives the Russian phrase.
    auto found = m_messages.constFind(locale);
    if (found == m_messages.constEnd()) {
        found = m_messages.constFind(m_defaultLocale);
    }
    // The default always has a set: the constructor registers it and setDefaultLocale checks.
    return (*found)->phrase(relativeSpan(when, now));
}

QString RelativeTime::format(const QDateTime &when) const {
    return format(when, QDateTime::currentDateTime());
}

void useRussianRelativeTime(RelativeTime &relativeTime) {
    relativeTime.setLocaleMessages(QStringLiteral("ru"),
                                   std::make_shared<const RussianRelativeTimeMessages>());
    // The result is not checked: "ru" was registered just above, so the switch succeeds.
    relativeTime.setDefaultLocale(QStringLiteral("ru"));
}

} // namespace tavrin
