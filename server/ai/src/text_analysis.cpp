/*
 * Cuts a text into paragraphs, sentences and words, and records each as an offset and length into
 * `result.source`. `analyseText` walks the text line by line. A blank line closes the pending
 * block and starts a new paragraph. A non-blank line either closes the block or, when
 * `continuesOnNextLine` says it is wrapped prose, joins the next line. Each closed block goes to
 * `splitSentences`, which cuts it after terminators where `endsSentence` agrees and hands each
 * piece to `addSentence`. `addSentence` trims the piece, sets its flags and fills its words
 * through `collectWords`.
 */
#include "text_analysis.h"

#include "sentence_breaks.h"
#include "stop_words.h"

namespace tavrin::ai {

namespace {

// Non-spacing marks count as word characters, so a letter followed by a combining accent stays one
// word.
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
        // A joiner is kept only when a word character follows it inside the range. "don't." gives
        // one word of length 5, while a trailing hyphen or closing apostrophe ends the word before
        // it.
        while (end < to && (isWordChar(source.at(end)) || (isInnerJoiner(source.at(end)) && end + 1 < to &&
                                                           isWordChar(source.at(end + 1)) && end > i))) {
            ++end;
        }
        Word word;
        word.start = i;
        word.length = end - i;
        const QStringView view(source.constData() + i, end - i);
        word.lower = view.toString().toLower();
        // Only the first character decides, so "iPhone" is not capitalised but "USA" is.
        word.capitalised = view.front().isUpper();
        bool hasLetter = false;
        for (const QChar c : view) {
            hasLetter = hasLetter || c.isLetter();
        }
        word.stem = stemmer.stem(word.lower);
        // A content word needs at least one letter, at least 3 UTF-16 units in lower case, and
        // must not be a stop word. "42" fails for want of a letter, "ok" fails on length.
        word.content = hasLetter && word.lower.size() >= 3 && !isStopWord(word.lower);
        out.push_back(std::move(word));
        i = end;
    }
}

// Trims white space at both ends first, so `start` and `length` span only visible text. A piece
// that is empty after trimming adds nothing.
void addSentence(AnalysedText &text, qsizetype start, qsizetype end, int paragraph, Stemmer &stemmer) {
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
    sentence.paragraph = paragraph;
    const QChar first = text.source.at(start);
    // The flags look at the first visible character only: "#" marks a heading and "•" a list item.
    sentence.heading = first == u'#';
    sentence.listItem = first == u'\u2022';
    qsizetype last = end - 1;
    // Closing quotes and brackets are stepped over, so `(why?)` and `Why?»` still count as
    // questions. For `(why?)`, `last` moves from ")" to "?".
    while (last > start && isClosing(text.source.at(last))) {
        --last;
    }
    sentence.question = text.source.at(last) == u'?';
    collectWords(text.source, start, end, stemmer, sentence.words);
    for (const Word &word : sentence.words) {
        sentence.contentWords += word.content ? 1 : 0;
    }
    // A piece with no word characters, such as "..." or "—", is not kept as a sentence.
    if (!sentence.words.empty()) {
        text.sentences.push_back(std::move(sentence));
    }
}

// A hard-wrapped line of prose: long, not closed by a terminator, followed by a line that goes on
// in lower case. Any other line break ends what stands before it (a title, a list line, a heading).
bool continuesOnNextLine(const QString &s, qsizetype lineStart, qsizetype lineEnd, qsizetype nextStart) {
    // The line is trimmed before it is measured. A line shorter than 40 characters, or one ending
    // in ".", "!", "?" or "…", or one starting with "#" or "•", always ends at its line break.
    constexpr qsizetype kMinWrappedLine = 40;
    QStringView line = QStringView(s).mid(lineStart, lineEnd - lineStart).trimmed();
    if (line.size() < kMinWrappedLine || isTerminator(line.back()) || line.front() == u'#' ||
        line.front() == u'\u2022') {
        return false;
    }
    qsizetype next = nextStart;
    while (next < s.size() && (s.at(next) == u' ' || s.at(next) == u'\t')) {
        ++next;
    }
    // Only spaces and tabs are skipped. A next line that starts with a capital, a digit or
    // punctuation, or no next line at all, ends the block.
    return next < s.size() && s.at(next).isLower();
}

// Cuts one line (or a run of wrapped lines) into sentences.
void splitSentences(AnalysedText &text, qsizetype from, qsizetype to, int paragraph, Stemmer &stemmer) {
    const QString &s = text.source;
    qsizetype start = from;
    qsizetype i = from;
    // `start` marks where the pending sentence begins. It moves only when a break is accepted, so
    // a rejected terminator stays inside the running sentence.
    while (i < to) {
        if (!isTerminator(s.at(i))) {
            ++i;
            continue;
        }
        qsizetype end = i + 1;
        // A run such as `?!»` or `.")` belongs to the sentence it closes.
        while (end < to && (isTerminator(s.at(end)) || isClosing(s.at(end)))) {
            ++end;
        }
        // Text that goes on without white space ("3.14", "example.com") is never cut.
        if (end < to && !s.at(end).isSpace()) {
            i = end;
            continue;
        }
        qsizetype next = end;
        while (next < to && s.at(next).isSpace()) {
            ++next;
        }
        // Whether this terminator ends a sentence is left to `endsSentence`. It is given the
        // terminator, the end of the closing run and where the next text starts; when nothing
        // follows within the block, it is given the source's end instead.
        if (endsSentence(s, i, end, next < to ? next : s.size())) {
            addSentence(text, start, end, paragraph, stemmer);
            start = end;
        }
        i = end;
    }
    // The text after the last accepted break, or the whole block if none was accepted, becomes the
    // last sentence.
    addSentence(text, start, to, paragraph, stemmer);
}

} // namespace

QString AnalysedText::textOf(const Sentence &sentence) const {
    // `simplified` turns the line breaks of joined wrapped lines, and runs of spaces, into single
    // spaces.
    return source.mid(sentence.start, sentence.length).simplified();
}

AnalysedText analyseText(const QString &text, Stemmer &stemmer) {
    AnalysedText result;
    result.source = text;
    const QString &s = result.source;
    const qsizetype size = s.size();
    int paragraph = 0;
    qsizetype blockStart = 0; // where the current run of joined lines starts
    qsizetype lineStart = 0;
    // The `<=` visits the empty line after a final newline and also handles empty input. For "a\n"
    // the second pass sees an empty blank line and only bumps `paragraph`.
    while (lineStart <= size) {
        qsizetype lineEnd = s.indexOf(u'\n', lineStart);
        if (lineEnd < 0) {
            lineEnd = size;
        }
        const bool blank = QStringView(s).mid(lineStart, lineEnd - lineStart).trimmed().isEmpty();
        if (blank) {
            // Each blank line bumps `paragraph`, so several blank lines in a row, or blank lines
            // at the start of the text, make the numbers skip values.
            if (lineStart > blockStart) {
                splitSentences(result, blockStart, lineStart, paragraph, stemmer);
            }
            ++paragraph;
            blockStart = lineEnd + 1;
        } else if (lineEnd >= size || !continuesOnNextLine(s, lineStart, lineEnd, lineEnd + 1)) {
            splitSentences(result, blockStart, lineEnd, paragraph, stemmer);
            blockStart = lineEnd + 1;
        }
        lineStart = lineEnd + 1;
    }
    return result;
}

// Cuts the whole text into words in one pass, without sentence or paragraph cutting.
std::vector<Word> analyseWords(const QString &text, Stemmer &stemmer) {
    std::vector<Word> words;
    collectWords(text, 0, text.size(), stemmer, words);
    return words;
}

} // namespace tavrin::ai
