/*
 * Recognises the application's three fixed prompts by exact prefix and splits each into question,
 * existing tags and text. A prompt that differs by a single character, or lacks the expected
 * separator, becomes UnknownPrompt. The summary prefix is tested first, then the question, then
 * the tags.
 */
#include "prompt_reader.h"

namespace tavrin::ai {

namespace {

// The application's wording, to the byte.
const QString kAskHead = QStringLiteral(
    "Ответь на вопрос кратко и по-русски, опираясь ТОЛЬКО на текст ниже. Если ответа в тексте нет — так "
    "и скажи.\n\nВопрос: ");
const QString kTextMark = QStringLiteral("\n\nТекст:\n");
const QString kTagsHead = QStringLiteral(
    "Предложи от 3 до 6 коротких тегов (1–2 слова каждый) для текста ниже. Ответь только тегами через "
    "запятую, на русском, без символа #, без нумерации и пояснений.\n");
const QString kTagsExisting = QStringLiteral("Не предлагай уже существующие теги: ");
const QString kTagsExistingEnd = QStringLiteral(".\n\nТекст:\n");
const QString kTagsText = QStringLiteral("\nТекст:\n");
const QString kSummaryHead = QStringLiteral(
    "Кратко перескажи суть текста ниже на русском языке в 2–3 предложениях. Только содержание, без "
    "вступлений вроде «в этом тексте». \n\nТекст:\n");

} // namespace

Prompt readPrompt(const QString &prompt) {
    if (prompt.startsWith(kSummaryHead)) {
        return SummaryPrompt{prompt.mid(kSummaryHead.size())};
    }
    if (prompt.startsWith(kAskHead)) {
        const QString rest = prompt.mid(kAskHead.size());
        // The first text marker ends the question, so a question that itself contains that marker
        // is cut short and its remainder lands in the text.
        const qsizetype mark = rest.indexOf(kTextMark);
        if (mark < 0) {
            return UnknownPrompt{};
        }
        return AskPrompt{rest.left(mark), rest.mid(mark + kTextMark.size())};
    }
    if (prompt.startsWith(kTagsHead)) {
        const QString rest = prompt.mid(kTagsHead.size());
        // With no existing tags the head runs straight into the text marker; otherwise the tag
        // list sits between kTagsExisting and kTagsExistingEnd.
        if (rest.startsWith(kTagsText)) {
            return TagsPrompt{{}, rest.mid(kTagsText.size())};
        }
        if (rest.startsWith(kTagsExisting)) {
            const qsizetype end = rest.indexOf(kTagsExistingEnd, kTagsExisting.size());
            if (end < 0) {
                return UnknownPrompt{};
            }
            const QString tags = rest.mid(kTagsExisting.size(), end - kTagsExisting.size());
            // Tags split on comma plus space, so "a, b" gives two tags while "a,b" stays one;
            // empty pieces are dropped.
            return TagsPrompt{tags.split(QStringLiteral(", "), Qt::SkipEmptyParts),
                              rest.mid(end + kTagsExistingEnd.size())};
        }
    }
    return UnknownPrompt{};
}

} // namespace tavrin::ai
