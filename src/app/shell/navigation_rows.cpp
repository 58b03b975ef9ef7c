/*
 * Builds the navigation rows as plain values from the current path and the section counts, leaving
 * the models and views to display them. sidePanelRows treats counts in two ways: all cards,
 * favourites and unsorted read as 0 while unknown, while links, notes, reminders and trash stay
 * hidden unless they are known and at least 1. menuScreenRows reads every unknown count as 0 and
 * never marks a row selected. The avatar letter and the panel width rule sit beside them as small
 * pure functions.
 */
#include "app/shell/navigation_rows.h"

#include <algorithm>

namespace tavrin {

namespace {

// A count that is only worth showing when there is something to count.
std::optional<int> positiveOrHidden(std::optional<int> count) {
    // Zero and negative counts are hidden too: 0 notes gives no badge, 3 notes gives 3.
    return count && *count >= 1 ? count : std::nullopt;
}

} // namespace

std::vector<NavigationRow> sidePanelRows(const SidePanelInputs &in) {
    const std::optional<SectionCounts> &c = in.counts;
    // Member-pointer accessor: with no counts it yields 0, so those badges show 0 instead of
    // disappearing.
    const auto known = [&c](int SectionCounts::*field) { return c ? (*c).*field : 0; };
    const auto is = [&in](const char *location) { return in.path == QLatin1String(location); };
    // Links are every card that is not a note: a total of 10 with 3 notes gives 7.
    const std::optional<int> links = c ? std::optional<int>(c->total - c->notes) : std::nullopt;

    // Home is selected on /home only while no collection is selected. Games is selected for any
    // path starting with /games, for example /games/quiz. Every other row needs an exact path
    // match.
    return {
        {QStringLiteral("Все карточки"), QStringLiteral("bookmark_border"), QStringLiteral("/home"),
         known(&SectionCounts::total), is("/home") && !in.collectionSelected},
        {QStringLiteral("Ссылки"), QStringLiteral("link"), QStringLiteral("/links"), positiveOrHidden(links),
         is("/links")},
        {QStringLiteral("Заметки"), QStringLiteral("sticky_note_2"), QStringLiteral("/notes"),
         positiveOrHidden(c ? std::optional<int>(c->notes) : std::nullopt), is("/notes")},
        {QStringLiteral("Избранное"), QStringLiteral("star_border"), QStringLiteral("/favorites"),
         known(&SectionCounts::favorites), is("/favorites")},
        {QStringLiteral("Несортированное"), QStringLiteral("inbox"), QStringLiteral("/unsorted"),
         known(&SectionCounts::unsorted), is("/unsorted")},
        {QStringLiteral("Теги"), QStringLiteral("label"), QStringLiteral("/tags"), std::nullopt, is("/tags")},
        {QStringLiteral("Напоминания"), QStringLiteral("notifications_none"), QStringLiteral("/reminders"),
         positiveOrHidden(in.reminderCount), is("/reminders")},
        {QStringLiteral("Корзина"), QStringLiteral("delete_outline"), QStringLiteral("/trash"),
         positiveOrHidden(in.trashCount), is("/trash")},
        {QStringLiteral("Проверка ссылок"), QStringLiteral("link_off"), QStringLiteral("/broken-links"),
         std::nullopt, is("/broken-links")},
        {QStringLiteral("Игры"), QStringLiteral("sports_esports"), QStringLiteral("/games"), std::nullopt,
         in.path.startsWith(QLatin1String("/games"))},
        {QStringLiteral("Поиск"), QStringLiteral("search"), QStringLiteral("/search"), std::nullopt,
         is("/search")},
        {QStringLiteral("Настройки"), QStringLiteral("settings"), QStringLiteral("/settings"), std::nullopt,
         is("/settings")},
    };
}

std::optional<SectionCounts> shownSectionCounts(const AsyncValue<SectionCounts> &value) {
    // A held value is ignored while a read is in flight or after an error, so a stale count is
    // never shown.
    if (value.isLoading() || value.hasError()) {
        return std::nullopt;
    }
    return value.optionalValue();
}

std::vector<NavigationRow> menuScreenRows(const std::optional<SectionCounts> &counts) {
    const SectionCounts c = counts.value_or(SectionCounts{});
    return {
        {QStringLiteral("Ссылки"), QStringLiteral("link"), QStringLiteral("/links"), c.total - c.notes,
         false},
        {QStringLiteral("Заметки"), QStringLiteral("sticky_note_2"), QStringLiteral("/notes"), c.notes,
         false},
        {QStringLiteral("Несортированное"), QStringLiteral("inbox"), QStringLiteral("/unsorted"), c.unsorted,
         false},
        {QStringLiteral("Теги"), QStringLiteral("label"), QStringLiteral("/tags"), std::nullopt, false},
        {QStringLiteral("Напоминания"), QStringLiteral("notifications_none"), QStringLiteral("/reminders"),
         std::nullopt, false},
        {QStringLiteral("Игры"), QStringLiteral("sports_esports"), QStringLiteral("/games"), std::nullopt,
         false},
        {QStringLiteral("Проверка ссылок"), QStringLiteral("link_off"), QStringLiteral("/broken-links"),
         std::nullopt, false},
        {QStringLiteral("Корзина"), QStringLiteral("delete_outline"), QStringLiteral("/trash"), std::nullopt,
         false},
    };
}

QString avatarLetter(const QString &displayName) {
    if (displayName.isEmpty()) {
        return QStringLiteral("U");
    }
    // A name may start with a character outside the basic plane; keep the pair whole.
    const qsizetype length = displayName.at(0).isHighSurrogate() && displayName.size() > 1 ? 2 : 1;
    return displayName.left(length).toUpper();
}

double clampSidePanelWidth(double requested, double windowWidth) {
    // Raising the upper bound to at least 200 keeps lo <= hi, which std::clamp requires. In a
    // 400-pixel window, 0.4 gives 160, so the width is held at 200. In a 1000-pixel window, a
    // request of 450 becomes 400 and one of 150 becomes 200.
    const double maximum = std::max(200.0, windowWidth * 0.4);
    return std::clamp(requested, 200.0, maximum);
}

} // namespace tavrin
