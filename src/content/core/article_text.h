#pragma once

// The archived copy of a card as the reader and the saved-copy dialog show it: the stored HTML,
// or the archived text turned into headings and paragraphs.

#include "models/card.h"

#include <QString>
#include <optional>
#include <vector>

namespace tavrin {

// The card's trimmed `cached_html` when it is not blank; otherwise its archived text as "<h2>"
// (blocks that begin with "#") and "<p>" elements, escaped; none when there is neither.
std::optional<QString> articleHtmlFor(const Card &card);

// One block of archived text in the saved-copy dialog: a heading (level 1 to 6) or a paragraph
// (level 0).
struct TextBlock {
    int level = 0;
    QString text;

    bool isHeading() const noexcept { return level > 0; }
    bool operator==(const TextBlock &) const = default;
};

// The text split at blank lines, each block trimmed, empty ones skipped; a block that begins with
// "#" is a heading of as many levels as it has "#" (2 when it does not read as "#... text").
std::vector<TextBlock> textBlocksFrom(const QString &text);

// "&", "<" and ">" escaped, in that order.
QString escapeHtmlText(QString text);

} // namespace tavrin
