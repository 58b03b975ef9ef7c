/*
 * Picks the text the AI features read for a card by falling through sources in order. For a card
 * with a non-blank URL, it tries the card's own fullText, then the fullText of the card read back
 * by id, then a fresh page fetch. Otherwise, or when all of those are blank, it uses the title and
 * description. Both readers are injected, and an empty one only skips its own step.
 */
#include "content/ai/ai_source_text.h"

#include <QStringList>

namespace tavrin {

namespace {

bool isBlank(const QString &text) {
    return text.trimmed().isEmpty();
}

// Returns the converted text untrimmed; only the blank check trims, so "  a " comes back as "  a
// ".
std::optional<QString> nonBlank(const std::optional<std::string> &text) {
    if (!text) {
        return std::nullopt;
    }
    QString value = QString::fromStdString(*text);
    if (isBlank(value)) {
        return std::nullopt;
    }
    return value;
}

} // namespace

std::optional<QString> titleAndDescriptionText(const Card &card) {
    QStringList parts;
    const QString title = QString::fromStdString(card.title);
    const QString description = QString::fromStdString(card.description.value_or(std::string()));
    if (!isBlank(title)) {
        parts.append(title);
    }
    if (!isBlank(description)) {
        parts.append(description);
    }
    if (parts.isEmpty()) {
        return std::nullopt;
    }
    return parts.join(QStringLiteral(". "));
}

QCoro::Task<std::optional<QString>> loadSourceText(Card card, AiSourceTextReaders readers) {
    // A card whose URL is blank goes straight to the title and description.
    if (!isBlank(QString::fromStdString(card.url))) {
        if (std::optional<QString> own = nonBlank(card.fullText)) {
            co_return own;
        }
        // A card that is not found, or whose fullText is blank, falls through to the page fetch.
        if (readers.fetchCard && !card.id.empty()) {
            QCoro::Task<std::optional<Card>> reading = readers.fetchCard(card.id);
            const std::optional<Card> stored = co_await std::move(reading);
            if (stored) {
                if (std::optional<QString> text = nonBlank(stored->fullText)) {
                    co_return text;
                }
            }
        }
        if (readers.fetchPageText) {
            QCoro::Task<QString> fetching = readers.fetchPageText(QString::fromStdString(card.url).trimmed());
            const QString fetched = co_await std::move(fetching);
            if (!isBlank(fetched)) {
                co_return fetched;
            }
        }
    }
    // Example: title "Notes" with no description gives "Notes"; title "A" and description "B" give
    // "A. B"; both blank give none.
    co_return titleAndDescriptionText(card);
}

} // namespace tavrin
