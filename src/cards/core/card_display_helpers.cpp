/*
 * Exposes the card display rules to QML as a singleton. Each invokable turns its variant arguments
 * into plain text or numbers, hands them to the free functions of the card display, layout and
 * tile-action code, and passes back their result, either as it is or flattened into a map. Null or
 * invalid variants become the empty text (or no status), so a list row with missing fields gets
 * the same result as one with empty fields. The only state is the favicon service's address, read
 * once at construction, and the relative-time formatter, which is set up there too.
 */
#include "cards/core/card_display_helpers.h"

#include "cards/core/card_display.h"
#include "cards/core/card_layout.h"
#include "cards/core/card_sections.h"
#include "cards/core/card_tile_actions.h"
#include "cards/core/card_view_mode.h"
#include "common/color_text.h"
#include "services/page_fetcher.h"

#include <QDateTime>

namespace tavrin {

namespace {

// A null or invalid variant reads as the empty text. Any other value goes through
// QVariant::toString, so the number 404 becomes "404".
QString textOf(const QVariant &value) {
    return value.isNull() || !value.isValid() ? QString() : value.toString();
}

// Gives none for a null or invalid variant and for one that does not convert to an integer, such
// as the text "abc". Both 404 and the text "404" give 404.
std::optional<int> statusOf(const QVariant &value) {
    if (value.isNull() || !value.isValid()) {
        return std::nullopt;
    }
    bool ok = false;
    const int status = value.toInt(&ok);
    return ok ? std::optional<int>(status) : std::nullopt;
}

} // namespace

CardDisplayHelpers::CardDisplayHelpers(QObject *parent)
    : QObject(parent)
    , m_faviconServiceBase(PageFetcherOptions::defaultFaviconServiceBase()) {
    // Configures m_relativeTime once, through useRussianRelativeTime, before any relativeTime()
    // call uses it.
    useRussianRelativeTime(m_relativeTime);
}

QString CardDisplayHelpers::faviconUrl(const QVariant &domain, const QVariant &faviconUrl) const {
    // When cardFaviconUrl returns none, the result is the empty text, which is the form the header
    // promises callers.
    return cardFaviconUrl(textOf(domain), textOf(faviconUrl), m_faviconServiceBase).value_or(QString());
}

QString CardDisplayHelpers::typeIcon(const QVariant &typeName) const {
    return cardTypeIcon(textOf(typeName));
}

QColor CardDisplayHelpers::domainColor(const QVariant &text) const {
    return domainColorFor(textOf(text));
}

QColor CardDisplayHelpers::tagColor(const QVariant &tag) const {
    return tagColorFor(textOf(tag));
}

QColor CardDisplayHelpers::tagBackground(const QVariant &tag) const {
    return tagChipColors(textOf(tag), false).background;
}

QColor CardDisplayHelpers::tagText(const QVariant &tag, bool darkTheme) const {
    return tagChipColors(textOf(tag), darkTheme).text;
}

QString CardDisplayHelpers::summaryText(const QVariant &description, const QVariant &excerpt) const {
    return cardSummaryText(textOf(description), textOf(excerpt));
}

QString CardDisplayHelpers::compactTitle(const QVariant &title, const QVariant &description) const {
    return compactTileTitle(textOf(title), textOf(description));
}

QString CardDisplayHelpers::noteText(const QVariant &description, const QVariant &excerpt) const {
    return noteTileText(textOf(description), textOf(excerpt));
}

QString CardDisplayHelpers::tagOfLocation(const QString &location) const {
    return tavrin::tagOfLocation(location);
}

QString CardDisplayHelpers::brokenLinkText(const QVariant &httpStatus) const {
    const std::optional<int> status = statusOf(httpStatus);
    // The status is only dereferenced after isBrokenLink accepted it, which needs a value. A link
    // that was never checked (null) or one that answered 200 gives the empty text, and 404 gives
    // the tooltip.
    return isBrokenLink(status) ? brokenLinkTooltip(*status) : QString();
}

QString CardDisplayHelpers::relativeTime(const QVariant &when) const {
    if (when.isNull() || !when.isValid()) {
        return {};
    }
    // A string is parsed as ISO 8601 with optional milliseconds, and any other type goes through
    // toDateTime. A string that does not parse yields an invalid QDateTime, which is passed to
    // format as it is.
    const QDateTime moment = when.metaType().id() == QMetaType::QString
                                 ? QDateTime::fromString(when.toString(), Qt::ISODateWithMs)
                                 : when.toDateTime();
    return m_relativeTime.format(moment);
}

int CardDisplayHelpers::gridColumns(qreal windowWidth) const {
    return cardGridColumns(windowWidth);
}

QString CardDisplayHelpers::layoutKey(int viewMode, bool reorderable) const {
    // The integer from QML is turned back into the view-mode enum with CardViewMode::toViewMode
    // before the key is built.
    return cardLayoutKey(CardViewMode::toViewMode(viewMode), reorderable);
}

int CardDisplayHelpers::reorderDropIndex(int from, int to) const {
    return tavrin::reorderDropIndex(from, to);
}

QVariantMap CardDisplayHelpers::tileActions(bool canEdit, bool hasFavoriteAction, bool hasEditAction,
                                            bool hasDeleteAction, bool isFavorite, bool selectionMode,
                                            bool hovered) const {
    // Designated initializers name each field, so the seven booleans that arrive from QML in a row
    // cannot be mixed up by position alone.
    const TileActions actions = tavrin::tileActions(TileContext{
        .canEdit = canEdit,
        .hasFavoriteAction = hasFavoriteAction,
        .hasEditAction = hasEditAction,
        .hasDeleteAction = hasDeleteAction,
        .isFavorite = isFavorite,
        .selectionMode = selectionMode,
        .hovered = hovered,
    });
    // The keys match the TileActions field names one for one, and QML reads them by these names.
    // Renaming a key on one side only leaves QML reading an undefined property.
    return {
        {QStringLiteral("starButton"), actions.starButton},
        {QStringLiteral("plainStar"), actions.plainStar},
        {QStringLiteral("editButton"), actions.editButton},
        {QStringLiteral("deleteButton"), actions.deleteButton},
        {QStringLiteral("swipe"), actions.swipe},
        {QStringLiteral("drag"), actions.drag},
        {QStringLiteral("selectionMark"), actions.selectionMark},
    };
}

} // namespace tavrin
