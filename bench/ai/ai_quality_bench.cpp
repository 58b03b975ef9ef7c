// The local AI engine's answers on a held set of articles, judged against a reader's judgements
// (held/judgements.txt): for tags, the share a reader would accept; for questions, the share
// answered with whole sentences that hold the answer. Prints one row per article and the totals.
//
// Usage: bench_ai_quality [folder of the held set] [--show]

#include "extractive_engine.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <cstdio>

using namespace tavrin::ai;

namespace {

// One question from an "ask:" line; it counts as answered only when the engine's answer is a whole
// sentence and contains key, compared case-insensitively.
struct Question {
    QString text;
    QString key; // a phrase the answering sentence holds
};

// One "[file]" section of the judgements; file is resolved against the held-set folder, and a
// "ru_" prefix sends its counts to the Russian totals, any other name to the English ones.
struct Article {
    QString file;
    QStringList acceptable; // tags a reader would accept, in lower case
    std::vector<Question> questions;
};

// Each line is trimmed: "[name]" opens an article, "tags: a, b" adds lower-cased tags, "ask:
// question | key" adds a question. Tag and ask lines before the first header are ignored, and an
// unreadable file ends the program with status 2.
std::vector<Article> readJudgements(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        std::exit(2);
    }
    std::vector<Article> articles;
    for (const QString &raw : QString::fromUtf8(file.readAll()).split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            // mid strips the brackets, so "[ru_food.txt]" gives the file name "ru_food.txt".
            articles.push_back({line.mid(1, line.size() - 2), {}, {}});
        } else if (line.startsWith(QLatin1String("tags:")) && !articles.empty()) {
            for (const QString &tag : line.mid(5).split(u',', Qt::SkipEmptyParts)) {
                articles.back().acceptable.append(tag.trimmed().toLower());
            }
        } else if (line.startsWith(QLatin1String("ask:")) && !articles.empty()) {
            // An ask line is used only if it splits into exactly two parts, so a line with no '|'
            // or with a second '|' is dropped without notice.
            const QStringList parts = line.mid(4).split(u'|');
            if (parts.size() == 2) {
                articles.back().questions.push_back({parts[0].trimmed(), parts[1].trimmed()});
            }
        }
    }
    return articles;
}

// White space made single, a line break kept as one.
QString normalised(const QString &text) {
    QString out;
    bool space = false;
    bool lineBreak = false;
    // Whitespace is only written out before the next visible character, so leading and trailing
    // whitespace vanish: " a \t\n b " becomes "a\nb".
    for (const QChar c : text) {
        if (c.isSpace()) {
            space = true;
            lineBreak = lineBreak || c == u'\n';
            continue;
        }
        if (space && !out.isEmpty()) {
            out += lineBreak ? u'\n' : u' ';
        }
        space = lineBreak = false;
        out += c;
    }
    return out;
}

// The answer opens where a sentence of the source opens and ends where one ends, not cut short:
// after it comes no word in lower case, before it a line break, the start or a closing
// punctuation mark.
bool isWholeSentence(const QString &answer, const QString &source) {
    const QString text = normalised(answer);
    // An answer ending in an ellipsis counts as cut short.
    if (text.isEmpty() || text.endsWith(u'\u2026')) {
        return false;
    }
    const QChar first = text.front();
    const bool opens = first.isUpper() || first.isDigit() || QStringLiteral("«\"“—–-(").contains(first);
    QString tail = text;
    // Closing quotes and brackets are peeled off first, so "Да.»" still counts as ending with a
    // full stop.
    while (!tail.isEmpty() && QStringLiteral("»\"”)'’").contains(tail.back())) {
        tail.chop(1);
    }
    const bool closes = !tail.isEmpty() && QStringLiteral(".!?").contains(tail.back());
    if (!opens || !closes) {
        return false;
    }
    // Both texts go through the same normalisation so their whitespace matches; the first and last
    // 25 characters are looked up separately, and for an answer shorter than 25 characters both
    // are the whole answer.
    const QString haystack = normalised(source);
    const QString head = text.left(25);
    const QString end = text.right(25);
    const qsizetype at = haystack.indexOf(head);
    const qsizetype endAt = haystack.indexOf(end);
    if (at < 0 || endAt < 0) {
        return false;
    }
    // After normalisation at most one space precedes the match; the character before that must be
    // a line break, a sentence end or a closing mark, or the match must sit at the very start.
    qsizetype before = at - 1;
    while (before >= 0 && haystack.at(before) == u' ') {
        --before;
    }
    const bool startsClean = before < 0 || haystack.at(before) == u'\n' ||
                             QStringLiteral(".!?…»\"”)").contains(haystack.at(before));
    // A lower-case word right after the end means the source sentence goes on: an answer ending "5
    // кг." followed in the source by " и более" is rejected.
    qsizetype after = endAt + end.size();
    while (after < haystack.size() && haystack.at(after).isSpace()) {
        ++after;
    }
    const bool endsClean = after >= haystack.size() || !haystack.at(after).isLower();
    return startsClean && endsClean;
}

} // namespace

int main(int argc, char *argv[]) {
    // A first argument starting with '-' is taken as an option, and the held set then comes from
    // the build-time default.
    const QString folder =
        argc > 1 && argv[1][0] != '-' ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(TAVRIN_AI_HELD_SET);
    // --show is recognised only as the last argument.
    const bool show = argc > 1 && QByteArray(argv[argc - 1]) == "--show";
    const std::vector<Article> articles =
        readJudgements(QDir(folder).filePath(QStringLiteral("judgements.txt")));
    ExtractiveEngine engine;
    struct Totals {
        int tags = 0, accepted = 0, questions = 0, whole = 0, answered = 0, articles = 0;
    };
    Totals ru, en;
    std::printf("%-28s %9s %9s %9s\n", "article", "tags ok", "whole", "answered");
    for (const Article &article : articles) {
        QFile file(QDir(folder).filePath(article.file));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(file.fileName()));
            return 2;
        }
        // The same 6,000-character text feeds the engine and the whole-sentence check.
        const QString text = QString::fromUtf8(file.readAll()).left(6000); // what the application sends
        Totals &totals = article.file.startsWith(QLatin1String("ru_")) ? ru : en;
        ++totals.articles;
        const QStringList tags = engine.suggestTags(text, {});
        int accepted = 0;
        for (const QString &tag : tags) {
            // A suggested tag counts if its lower-case form is in the reader's list.
            accepted += article.acceptable.contains(tag.toLower()) ? 1 : 0;
        }
        int whole = 0;
        int answered = 0;
        QStringList answers;
        for (const Question &question : article.questions) {
            const QString answer = engine.answer(text, question.text);
            const bool isWhole = isWholeSentence(answer, text);
            const bool holds = answer.contains(question.key, Qt::CaseInsensitive);
            whole += isWhole ? 1 : 0;
            // An answer needs both tests to count; whole counts every whole-sentence answer, even
            // one without the key phrase.
            answered += isWhole && holds ? 1 : 0;
            answers.append(QStringLiteral("   %1 %2 -> %3")
                               .arg(isWhole && holds ? QStringLiteral("+") : QStringLiteral("-"),
                                    question.text, answer));
        }
        totals.tags += int(tags.size());
        totals.accepted += accepted;
        totals.questions += int(article.questions.size());
        totals.whole += whole;
        totals.answered += answered;
        std::printf("%-28s %4d/%-4d %4d/%-4d %4d/%-4d\n", qPrintable(article.file), accepted,
                    int(tags.size()), whole, int(article.questions.size()), answered,
                    int(article.questions.size()));
        if (show) {
            std::printf("   tags: %s\n   summary: %s\n%s\n", qPrintable(tags.join(QStringLiteral(", "))),
                        qPrintable(engine.summarize(text)), qPrintable(answers.join(u'\n')));
        }
    }
    // A language with no tags or no questions prints 0% rather than dividing by zero; for example,
    // 7 accepted of 10 tags prints 70%.
    for (const auto &[name, totals] : {std::pair{"Russian", ru}, std::pair{"English", en}}) {
        std::printf("%s (%d articles): tags accepted %d/%d (%.0f%%), whole-sentence answers %d/%d, "
                    "answered with a whole sentence %d/%d (%.0f%%)\n",
                    name, totals.articles, totals.accepted, totals.tags,
                    totals.tags ? 100.0 * totals.accepted / totals.tags : 0.0, totals.whole, totals.questions,
                    totals.answered, totals.questions,
                    totals.questions ? 100.0 * totals.answered / totals.questions : 0.0);
    }
    return 0;
}
