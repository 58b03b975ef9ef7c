#pragma once

// The five home sections of the card list ("/home", "/favorites", "/links", "/notes",
// "/unsorted"): their titles and the filter each starts from.

#include "data/cards/card_filter.h"

#include <QString>
#include <optional>

namespace tavrin {

enum class HomeSection { all, favorites, notes, links, unsorted };

// The flags a route may set; the first one set wins, in the order favourites, notes, links,
// unsorted; none set is all cards.
struct HomeSectionFlags {
    bool favorites = false;
    bool links = false;
    bool notes = false;
    bool unsorted = false;
};
HomeSection homeSectionFromFlags(const HomeSectionFlags &flags);

// By the router's section name ("all", "favorites", "links", "notes", "unsorted").
std::optional<HomeSection> homeSectionByName(const QString &name);

QString homeSectionTitle(HomeSection section);

// The tag a location asks the list to show ("/home?tag=qt" gives "qt"), or "".
QString tagOfLocation(const QString &location);

// Newest first in every section; favourites only, notes only, everything but notes, or only
// cards without a collection.
CardFilter homeSectionFilter(HomeSection section);

} // namespace tavrin
