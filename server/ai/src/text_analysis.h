#pragma once

// A text cut into sentences and words, each word with its stem, so that the engine can weigh
// terms and pick passages. Sentences are spans of the source: what the engine quotes is always
// the text's own wording.

#include "stemmer.h"

#include <QString>
#include <vector>

namespace tavrin::ai {

struct Word {
    qsizetype start = 0; // in the source
    qsizetype length = 0;
    QString lower;
    QString stem;
    bool content = false; // says something of the subject: no stop word, no number, long enough
    bool capitalised = false;
};

struct Sentence {
    qsizetype start = 0;
    qsizetype length = 0;
    std::vector<Word> words;
    bool heading = false;  // an extracted heading ("# ...")
    bool listItem = false; // an extracted list item ("• ...")
    bool question = false; // ends in "?"
    int paragraph = 0;     // blocks are set apart by blank lines
    int contentWords = 0;
};

struct AnalysedText {
    QString source;
    std::vector<Sentence> sentences;

    // The sentence as written, its line breaks and runs of spaces made single spaces.
    QString textOf(const Sentence &sentence) const;
};

// Splits at blank lines, at line breaks that do not continue a wrapped line, and after ".", "!",
// "?" or "…" followed by white space, but not after an abbreviation or an initial ("т. е.",
// "в 1904 г. началось", "U.S. forces", "А. С. Пушкин"), nor before a word in lower case.
AnalysedText analyseText(const QString &text, Stemmer &stemmer);

// The words of a short text (a question, a tag).
std::vector<Word> analyseWords(const QString &text, Stemmer &stemmer);

} // namespace tavrin::ai
