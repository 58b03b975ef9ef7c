#pragma once

// Which location shows which screen, with which parameters, inside or outside the shell.

#include <QString>
#include <QVariantMap>
#include <optional>
#include <vector>

namespace tavrin {

// The screens of the application, named as the views that show them.
enum class Screen {
    Login,
    Register,
    PublicCollection,
    Invite,
    CardList,
    Menu,
    Collection,
    Card,
    Reader,
    Tags,
    Trash,
    BrokenLinks,
    Statistics,
    Duplicates,
    Reminders,
    Search,
    GamesHub,
    Snake,
    Minesweeper,
    Solitaire,
    Settings,
    AutoTagRules,
};

// The card-list page is built with at most one section flag.
enum class CardSection { All, Favorites, Links, Notes, Unsorted };

struct Route {
    QString pattern; // "/collection/:id"
    Screen screen;
    bool inShell;
    CardSection section = CardSection::All;
};

struct RouteMatch {
    const Route *route = nullptr;
    QVariantMap parameters; // path parameters, percent-decoded
};

const std::vector<Route> &routeTable();

// The first route whose pattern matches the whole path; none when nothing matches.
std::optional<RouteMatch> matchRoute(const QString &path);

QString screenName(Screen screen);
// The title a page of this screen shows (for the card lists: the section's title).
QString pageTitle(Screen screen, CardSection section);
QString sectionName(CardSection section);

} // namespace tavrin
