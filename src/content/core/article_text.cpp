/*
 * Turns a card's archived copy into displayable forms. articleHtmlFor prefers the stored HTML and
 * otherwise renders the archived text as h2 and p elements. textBlocksFrom splits the same kind of
 * text into leveled blocks. Both split through textParts and treat a block that starts with "#" as
 * a heading.
 */
#include "content/core/article_text.h"

#include "models/text_trim.h"

#include <QRegularExpression>

namespace tavrin {

namespace {

// Trims at the byte level before converting from UTF-8; none and all-whitespace text both give an
// empty string.
QString trimmedText(const std::optional<std::string> &value) {
    if (!value) {
        return {};
    }
    const std::string_view trimmed = trimWhiteSpace(*value);
    return QString::fromUtf8(trimmed.data(), static_cast<qsizetype>(trimmed.size()));
}

// Blocks are separated by two line feeds exactly; a lone line feed stays inside its block.
QStringList textParts(const QString &text) {
    QStringList parts;
    for (const QString &part : text.split(QStringLiteral("\n\n"))) {
        const QString trimmed = part.trimmed();
        if (!trimmed.isEmpty()) {
            parts.append(trimmed);
        }
    }
    return parts;
}

} // namespace

// The ampersand is replaced first; otherwise the "&lt;" just written would become "&amp;lt;".
QString escapeHtmlText(QString text) {
    text.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    text.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    text.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    return text;
}

std::optional<QString> articleHtmlFor(const Card &card) {
    const QString html = trimmedText(card.cachedHtml);
    if (!html.isEmpty()) {
        return html;
    }
    const QString text = trimmedText(card.fullText);
    if (text.isEmpty()) {
        return std::nullopt;
    }
    // `$` without the multi-line option: a heading block spanning lines does not match and keeps
    // its whole text.
    static const QRegularExpression heading(QStringLiteral("^#{1,6}\\s*(.*)$"));
    QString out;
    for (const QString &part : textParts(text)) {
        if (part.startsWith(QLatin1Char('#'))) {
            const QRegularExpressionMatch match = heading.match(part);
            // Example: "## Intro" gives "<h2>Intro</h2>"; "#a\nb" does not match and keeps "#a\nb"
            // whole, hash included.
            const QString headingText = match.hasMatch() ? match.captured(1) : part;
            out += QStringLiteral("<h2>") + escapeHtmlText(headingText) + QStringLiteral("</h2>");
        } else {
            out += QStringLiteral("<p>") + escapeHtmlText(part) + QStringLiteral("</p>");
        }
    }
    return out;
}

std::vector<TextBlock> textBlocksFrom(const QString &text) {
    static const QRegularExpression heading(QStringLiteral("^(#{1,6})\\s*(.*)$"));
    std::vector<TextBlock> blocks;
    for (const QString &part : textParts(text)) {
        if (!part.startsWith(QLatin1Char('#'))) {
            blocks.push_back(TextBlock{0, part});
            continue;
        }
        const QRegularExpressionMatch match = heading.match(part);
        if (match.hasMatch()) {
            blocks.push_back(
                TextBlock{static_cast<int>(match.capturedLength(1)), match.captured(2).trimmed()});
        } else {
            // A heading block that spans lines keeps level 2 and its hashes in the text.
            blocks.push_back(TextBlock{2, part});
        }
    }
    return blocks;
}

} // namespace tavrin
