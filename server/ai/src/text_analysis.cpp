#include "text_analysis.h"

#include "stop_words.h"

namespace tavrin::ai {

namespace {

bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c.category() == QChar::Mark_NonSpacing;
}

// Hyphens and apostrophes inside a word keep it whole ("кто-то", "don't").
bool isInnerJoiner(QChar c) {
    return c == u'-' || c == u'\'' || c == u'\u2019';
}

bool isTerminator(QChar c) {
    return c == u'.' || c == u'!' || c == u'?' || c == u'\u2026';
}

bool isClosing(QChar c) {
    return c == u'"' || c == u'\u00bb' || c == u'\u201d' || c == u')' || c == u'\'' || c == u'\u2019';
}

void collectWords(const QString &source, qsizetype from, qsizetype to, Stemmer &stemmer,
                  std::vector<Word> &out) {
    qsizetype i = from;
    while (i < to) {
        if (!isWordChar(source.at(i))) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < to && (isWordChar(source.at(end)) || (isInnerJoiner(source.at(end)) && end + 1 < to &&
                                                           isWordChar(source.at(end + 1)) && end > i))) {
            ++end;
        }
        Word word;
        word.start = i;
        word.length = end - i;
        const QStringView view(source.constData() + i, end - i);
        word.lower = view.toString().toLower();
        word.capitalised = view.front().isUpper();
        bool hasLetter = false;
        for (const QChar c : view) {
            hasLetter = hasLetter || c.isLetter();
        }
        word.stem = stemmer.stem(word.lower);
        word.content = hasLetter && word.lower.size() >= 3 && !isStopWord(word.lower);
        out.push_back(std::move(word));
        i = end;
    }
}

void addSentence(AnalysedText &text, qsizetype start, qsizetype end, Stemmer &stemmer) {
    while (start < end && text.source.at(start).isSpace()) {
        ++start;
    }
    while (end > start && text.source.at(end - 1).isSpace()) {
        --end;
    }
    if (end <= start) {
        return;
    }
    Sentence sentence;
    sentence.start = start;
    sentence.length = end - start;
    const QChar first = text.source.at(start);
    sentence.heading = first == u'#';
    sentence.listItem = first == u'\u2022';
    collectWords(text.source, start, end, stemmer, sentence.words);
    for (const Word &word : sentence.words) {
        sentence.contentWords += word.content ? 1 : 0;
    }
    if (!sentence.words.empty()) {
        text.sentences.push_back(std::move(sentence));
    }
}

} // namespace

QString AnalysedText::textOf(const Sentence &sentence) const {
    return source.mid(sentence.start, sentence.length).simplified();
}

AnalysedText analyseText(const QString &text, Stemmer &stemmer) {
    AnalysedText result;
    result.source = text;
    const QString &s = result.source;
    qsizetype start = 0;
    qsizetype i = 0;
    const qsizetype size = s.size();
    while (i < size) {
        const QChar c = s.at(i);
        if (c == u'\n') {
            addSentence(result, start, i, stemmer);
            start = ++i;
            continue;
        }
        if (isTerminator(c)) {
            qsizetype end = i + 1;
            while (end < size && (isTerminator(s.at(end)) || isClosing(s.at(end)))) {
                ++end;
            }
            if (end >= size || s.at(end).isSpace()) {
                addSentence(result, start, end, stemmer);
                start = end;
                i = end;
                continue;
            }
        }
        ++i;
    }
    addSentence(result, start, size, stemmer);
    return result;
}

std::vector<Word> analyseWords(const QString &text, Stemmer &stemmer) {
    std::vector<Word> words;
    collectWords(text, 0, text.size(), stemmer, words);
    return words;
}

} // namespace tavrin::ai
