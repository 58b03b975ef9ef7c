#pragma once

// What the AI features send to the text-generation service and how they read its answers: the
// three prompts (question, tags, summary) around a clipped source text, and the clean-up of the
// model's answers. All pure.

#include <QString>
#include <QStringList>

namespace tavrin {

// Source texts longer than this many UTF-16 code units reach the model as their first part.
inline constexpr qsizetype aiSourceTextClip = 6000;
// The longest question, in UTF-16 code units, the text-generation service accepts (it refuses a
// longer one with 413).
inline constexpr qsizetype aiQuestionMaxLength = 2000;
// A first answer line of at most this many code units ending in ":" is a lead-in.
inline constexpr qsizetype aiLeadInLineMax = 40;
inline constexpr qsizetype aiSuggestedTagMaxLength = 30;
inline constexpr qsizetype aiSuggestedTagsMax = 8;

// The first 6,000 code units of `text` (5,999 when the 6,000th is the first half of a surrogate
// pair); shorter text whole.
QString clipSourceText(const QString &text);

QString buildAskPrompt(const QString &text, const QString &question);
// The line naming the card's tags only when it has any.
QString buildTagsPrompt(const QString &text, const QStringList &cardTags);
QString buildSummaryPrompt(const QString &text);

// The answer without a short first line ending in ":" ("Ответ:", "Вот краткий пересказ:"); any
// other answer unchanged.
QString stripLeadInLine(const QString &answer);

// The tags of an answer given as a comma- or line-separated list: list marks, numbers and "#"
// removed, empty and over-long pieces dropped, the card's own tags and repeats dropped without
// regard to case (the first spelling kept), at most eight, in answer order.
QStringList parseSuggestedTags(const QString &answer, const QStringList &cardTags);

} // namespace tavrin
