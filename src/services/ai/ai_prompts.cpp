/*
 * Builds the three prompts the AI features send and cleans the model's answers afterwards. Each
 * prompt is a fixed Russian instruction, then the user's input, then the source text cut by
 * clipSourceText. The two answer readers work on the reply alone: stripLeadInLine drops a short
 * heading line, and parseSuggestedTags turns a free-form list into distinct tags. Nothing here
 * keeps state between calls, so the functions may be called in any order.
 */
#include "services/ai/ai_prompts.h"

#include <QSet>

namespace tavrin {

namespace {

// Line feeds are written as "\n" and the dashes as they are meant: an em dash in "нет — так",
// en dashes in "1–2" and "2–3".
const QString kAskHead = QStringLiteral(
    "Ответь на вопрос кратко и по-русски, опираясь ТОЛЬКО на текст ниже. Если ответа в тексте нет — так "
    "и скажи.\n\nВопрос: ");
const QString kAskText = QStringLiteral("\n\nТекст:\n");
const QString kTagsHead = QStringLiteral(
    "Предложи от 3 до 6 коротких тегов (1–2 слова каждый) для текста ниже. Ответь только тегами через "
    "запятую, на русском, без символа #, без нумерации и пояснений.\n");
const QString kTagsExisting = QStringLiteral("Не предлагай уже существующие теги: ");
const QString kTagsExistingEnd = QStringLiteral(".\n");
const QString kTagsText = QStringLiteral("\nТекст:\n");
const QString kSummaryHead = QStringLiteral(
    "Кратко перескажи суть текста ниже на русском языке в 2–3 предложениях. Только содержание, без "
    "вступлений вроде «в этом тексте». \n\nТекст:\n");

// Matches what a model puts before a tag as a list mark: bullets, digits with the dot or
// parenthesis after them, '#', and whitespace.
bool isTagLeadChar(QChar c) {
    return c == u'-' || c == u'*' || (c >= u'0' && c <= u'9') || c == u'.' || c == u')' || c == u'#' ||
           c.isSpace();
}

} // namespace

QString clipSourceText(const QString &text) {
    // Text of exactly 6,000 code units comes back whole.
    if (text.size() <= aiSourceTextClip) {
        return text;
    }
    // A character outside the basic plane is not cut in half: half of it is no character at all.
    const qsizetype end =
        text.at(aiSourceTextClip - 1).isHighSurrogate() ? aiSourceTextClip - 1 : aiSourceTextClip;
    return text.left(end);
}

QString buildAskPrompt(const QString &text, const QString &question) {
    return kAskHead + question + kAskText + clipSourceText(text);
}

QString buildTagsPrompt(const QString &text, const QStringList &cardTags) {
    QString prompt = kTagsHead;
    if (!cardTags.isEmpty()) {
        prompt += kTagsExisting + cardTags.join(QStringLiteral(", ")) + kTagsExistingEnd;
    }
    return prompt + kTagsText + clipSourceText(text);
}

QString buildSummaryPrompt(const QString &text) {
    return kSummaryHead + clipSourceText(text);
}

QString stripLeadInLine(const QString &answer) {
    // split keeps empty parts, so even an empty answer gives one element and front() is valid.
    QStringList lines = answer.split(u'\n');
    const QString first = lines.front().trimmed();
    // An empty first line, one over 40 units, or one without a final colon is no lead-in, and the
    // answer comes back untrimmed.
    if (first.isEmpty() || first.size() > aiLeadInLineMax || !first.endsWith(u':')) {
        return answer;
    }
    lines.removeFirst();
    // The rest is trimmed as a whole, so "Ответ:\n\n Да" gives "Да".
    return lines.join(u'\n').trimmed();
}

QStringList parseSuggestedTags(const QString &answer, const QStringList &cardTags) {
    // Card tags are compared lower-cased, so "Rust" on the card keeps "rust" out of the result.
    QSet<QString> taken;
    for (const QString &tag : cardTags) {
        taken.insert(tag.toLower());
    }
    QSet<QString> seen;
    QStringList result;
    QString normalised = answer;
    // Line feeds become commas, so a one-per-line answer and a comma list split the same way.
    normalised.replace(u'\n', u',');
    for (const QString &raw : normalised.split(u',')) {
        QString piece = raw.trimmed();
        qsizetype lead = 0;
        // The whole leading run is skipped, so "- 1. #тег" keeps only "тег".
        while (lead < piece.size() && isTagLeadChar(piece.at(lead))) {
            ++lead;
        }
        piece = piece.mid(lead).trimmed();
        // A '#' left inside the piece is removed as well.
        piece.remove(u'#');
        piece = piece.trimmed();
        if (piece.isEmpty() || piece.size() > aiSuggestedTagMaxLength) {
            continue;
        }
        const QString lower = piece.toLower();
        if (taken.contains(lower) || seen.contains(lower)) {
            continue;
        }
        seen.insert(lower);
        result.append(piece);
        // Stops at the eighth accepted tag; later pieces are not read.
        if (result.size() >= aiSuggestedTagsMax) {
            break;
        }
    }
    return result;
}

} // namespace tavrin
