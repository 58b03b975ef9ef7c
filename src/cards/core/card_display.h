#pragma once

// What a card tile shows, worked out from the card's fields: the favicon address, the type icon,
// the colours derived from a domain or a tag, and the texts chosen when a field is blank.

#include <QColor>
#include <QString>
#include <optional>

namespace tavrin {

// The text shown for a card that has nothing to show.
inline constexpr auto kNoTextPlaceholder = u"(без текста)";

// The stored favicon address when it is not empty; else, for a non-empty domain, the favicon
// service's address for that domain (the domain appended as it stands, size 64); else none.
std::optional<QString> cardFaviconUrl(const QString &domain, const QString &faviconUrl,
                                      const QString &serviceBase);

// The Material icon name of a card type by its stored name; unknown names are links.
QString cardTypeIcon(const QString &typeName);

// 0..359 from the stable text hash (the same on every run and machine), so that a domain or a tag
// keeps its colour.
int textHue(const QString &text);

// Opaque HSL(hue, 0.45, 0.55) of textHue().
QColor domainColorFor(const QString &text);

struct TagChipColors {
    QColor background; // HSL(hue, 0.7, 0.5) at 12 %
    QColor text;       // opaque; lighter on a dark theme, darker on a light one
};
TagChipColors tagChipColors(const QString &tag, bool darkTheme);

// The trimmed description when it is not empty, else the trimmed excerpt, else the empty text.
QString cardSummaryText(const QString &description, const QString &excerpt);

// The title as stored when it is not blank, else the description's first line that is not blank
// (trimmed), else the no-text placeholder.
QString compactTileTitle(const QString &title, const QString &description);

// The main text of a note's tall tile: its summary, or the no-text placeholder.
QString noteTileText(const QString &description, const QString &excerpt);

// A link check that answered 400 or more marks the link as broken.
bool isBrokenLink(std::optional<int> httpStatus);
// "Битая ссылка (404)".
QString brokenLinkTooltip(int httpStatus);

} // namespace tavrin
