/*
 * Small functions that turn a card's fields into what a tile shows: the favicon URL, the type icon
 * name, hue-based colours for domains and tags, fallback texts and the broken-link state.
 */
#include "cards/core/card_display.h"

#include "common/color_text.h"

namespace tavrin {

std::optional<QString> cardFaviconUrl(const QString &domain, const QString &faviconUrl,
                                      const QString &serviceBase) {
    if (!faviconUrl.isEmpty()) {
        return faviconUrl;
    }
    // Without an explicit favicon, a domain produces a service URL; for example, the domain a.b
    // yields serviceBase followed by /s2/favicons?domain=a.b&sz=64. With neither a favicon nor a
    // domain, there is no icon.
    if (!domain.isEmpty()) {
        return serviceBase + QStringLiteral("/s2/favicons?domain=") + domain + QStringLiteral("&sz=64");
    }
    return std::nullopt;
}

QString cardTypeIcon(const QString &typeName) {
    // The icon font carries the filled set only; where an outlined glyph of its own exists it is
    // used, otherwise the filled one stands in.
    if (typeName == u"article") {
        return QStringLiteral("article");
    }
    if (typeName == u"image") {
        return QStringLiteral("image");
    }
    if (typeName == u"video") {
        return QStringLiteral("play_circle_outline");
    }
    if (typeName == u"document") {
        return QStringLiteral("description");
    }
    if (typeName == u"note") {
        return QStringLiteral("sticky_note_2");
    }
    return QStringLiteral("link");
}

int textHue(const QString &text) {
    // The hash may be negative, so the remainder is shifted into range. For example, a hash of
    // -725 gives -5 and then 355, while 725 gives 5.
    return ((tagNameHash(text) % 360) + 360) % 360;
}

QColor domainColorFor(const QString &text) {
    return QColor::fromHslF(textHue(text) / 360.0f, 0.45f, 0.55f, 1.0f);
}

TagChipColors tagChipColors(const QString &tag, bool darkTheme) {
    const float hue = textHue(tag) / 360.0f;
    // The background is the same faint hue, at alpha 0.12, in both themes; only the text lightness
    // changes, with 0.7 on dark and 0.35 on light.
    return TagChipColors{
        .background = QColor::fromHslF(hue, 0.7f, 0.5f, 0.12f),
        .text =
            darkTheme ? QColor::fromHslF(hue, 0.5f, 0.7f, 1.0f) : QColor::fromHslF(hue, 0.6f, 0.35f, 1.0f),
    };
}

QString cardSummaryText(const QString &description, const QString &excerpt) {
    const QString trimmedDescription = description.trimmed();
    // A description made only of whitespace counts as empty and falls back to the trimmed excerpt.
    if (!trimmedDescription.isEmpty()) {
        return trimmedDescription;
    }
    return excerpt.trimmed();
}

QString compactTileTitle(const QString &title, const QString &description) {
    if (!title.trimmed().isEmpty()) {
        // The title is returned untrimmed; trimming is used only to test whether it is blank.
        return title;
    }
    // A row has room for one line: the text's first line that is not blank.
    for (const QStringView line : QStringView(description).split(u'\n')) {
        const QStringView trimmed = line.trimmed();
        if (!trimmed.isEmpty()) {
            return trimmed.toString();
        }
    }
    return QString::fromUtf16(kNoTextPlaceholder);
}

QString noteTileText(const QString &description, const QString &excerpt) {
    const QString summary = cardSummaryText(description, excerpt);
    return summary.isEmpty() ? QString::fromUtf16(kNoTextPlaceholder) : summary;
}

bool isBrokenLink(std::optional<int> httpStatus) {
    // A missing status means the link is not broken; for example, 399 is not broken and 404 is.
    return httpStatus.has_value() && *httpStatus >= 400;
}

QString brokenLinkTooltip(int httpStatus) {
    return QStringLiteral("Битая ссылка (%1)").arg(httpStatus);
}

} // namespace tavrin
