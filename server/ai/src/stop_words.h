#pragma once

// Words that say nothing about a text's subject in Russian and English: function words, the most
// common verbs and adverbs of any article, and question words.

#include <QString>

namespace tavrin::ai {

// `lowerWord` is a lower-case word as it stands in the text (not a stem).
bool isStopWord(const QString &lowerWord);

} // namespace tavrin::ai

namespace tavrin::ai {

// Nouns so common in any article that they say little of its subject ("год", "человек",
// "people"): a dictionary form in lower case, or an English word as written in lower case.
bool isGeneralWord(const QString &lowerLemma);

} // namespace tavrin::ai
