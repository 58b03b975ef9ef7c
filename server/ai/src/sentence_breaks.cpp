#include "sentence_breaks.h"

#include "stop_words.h"

#include <QSet>

namespace tavrin::ai {

namespace {

// Abbreviations that stand before what they qualify and so never end a sentence: titles, street
// and place words, "т. е.", "e.g.".
const QSet<QString> &neverFinal() {
    static const QSet<QString> words = [] {
        QSet<QString> set;
        for (const QString &word :
             QStringLiteral(
                 "ул пр просп пер пл наб ш д кв корп стр обл р оз пос им св проф акад доц "
                 "ст см ср напр рис табл гл т mr mrs ms dr prof st gen rep sen gov lt col "
                 "sgt capt gov pres vs no nos fig vol pp sec dept mt ft approx jan feb mar apr jun jul aug "
                 "sep sept oct nov dec")
                 .split(u' ')) {
            set.insert(word);
        }
        return set;
    }();
    return words;
}

bool isRomanOrNumber(QStringView word) {
    if (word.isEmpty()) {
        return false;
    }
    for (const QChar c : word) {
        if (!c.isDigit() && !QStringLiteral("IVXLCDM").contains(c) && c != u'-' && c != u'–') {
            return false;
        }
    }
    return true;
}

// The run of letters that ends at `end` (exclusive), and where it starts.
qsizetype wordStart(const QString &s, qsizetype end) {
    qsizetype start = end;
    while (start > 0 && s.at(start - 1).isLetter()) {
        --start;
    }
    return start;
}

// The word before the one that ends at `start` (skipping one "." and white space).
QStringView previousWord(const QString &s, qsizetype start) {
    qsizetype end = start;
    while (end > 0 && (s.at(end - 1).isSpace() || s.at(end - 1) == u'.')) {
        --end;
    }
    qsizetype begin = end;
    while (begin > 0 &&
           (s.at(begin - 1).isLetterOrNumber() || s.at(begin - 1) == u'-' || s.at(begin - 1) == u'–')) {
        --begin;
    }
    return QStringView(s).mid(begin, end - begin);
}

QString nextWord(const QString &s, qsizetype next) {
    qsizetype end = next;
    while (end < s.size() && s.at(end).isLetter()) {
        ++end;
    }
    return s.mid(next, end - next).toLower();
}

} // namespace

bool endsSentence(const QString &s, qsizetype from, qsizetype to, qsizetype next) {
    if (next >= s.size()) {
        return true;
    }
    const QChar following = s.at(next);
    // Sentences open with a capital, a digit, a quote or a dash; a lower-case word continues one.
    if (following.isLower()) {
        return false;
    }
    if (to - from != 1 || s.at(from) != u'.') {
        return true;
    }
    const qsizetype start = wordStart(s, from);
    const QStringView word = QStringView(s).mid(start, from - start);
    if (word.isEmpty()) {
        return true;
    }
    const QString lower = word.toString().toLower();
    // "U.S.", "D.C.", "a.m.": a dotted abbreviation ends a sentence only where a capitalised
    // function word follows ("in the U.S. The company").
    if (word.size() <= 2 && start > 0 && s.at(start - 1) == u'.') {
        const QString after = nextWord(s, next);
        return !after.isEmpty() && isStopWord(after);
    }
    // An initial: "А. С. Пушкин", "J. Smith".
    if (word.size() == 1 && word.front().isUpper()) {
        return false;
    }
    // "т. е." and "т. к." run on; "и т. д.", "и т. п." and "до н. э." may close a sentence.
    if (word.size() == 1 && previousWord(s, start).size() == 1) {
        return lower == QStringLiteral("д") || lower == QStringLiteral("п") || lower == QStringLiteral("э");
    }
    if (neverFinal().contains(lower)) {
        return false;
    }
    // "в 1904 г." and "XIX в." may close a sentence; "г. Казань" does not.
    if (lower == QStringLiteral("г") || lower == QStringLiteral("гг") || lower == QStringLiteral("в") ||
        lower == QStringLiteral("вв")) {
        return isRomanOrNumber(previousWord(s, start));
    }
    return true;
}

} // namespace tavrin::ai
