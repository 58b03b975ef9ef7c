/*
 * Maps route flags and router names to one of the five home sections, and gives each section its
 * title and starting filter. It also reads the tag a location's query asks for.
 */
#include "cards/core/card_sections.h"

#include <QUrl>
#include <QUrlQuery>

namespace tavrin {

// Order decides when several flags are set: favorites and notes together give favorites.
HomeSection homeSectionFromFlags(const HomeSectionFlags &flags) {
    if (flags.favorites) {
        return HomeSection::favorites;
    }
    if (flags.notes) {
        return HomeSection::notes;
    }
    if (flags.links) {
        return HomeSection::links;
    }
    if (flags.unsorted) {
        return HomeSection::unsorted;
    }
    return HomeSection::all;
}

// Names match exactly and case-sensitively, so "Notes" or "home" give no section.
std::optional<HomeSection> homeSectionByName(const QString &name) {
    if (name == u"all") {
        return HomeSection::all;
    }
    if (name == u"favorites") {
        return HomeSection::favorites;
    }
    if (name == u"links") {
        return HomeSection::links;
    }
    if (name == u"notes") {
        return HomeSection::notes;
    }
    if (name == u"unsorted") {
        return HomeSection::unsorted;
    }
    return std::nullopt;
}

QString homeSectionTitle(HomeSection section) {
    switch (section) {
    case HomeSection::favorites:
        return QStringLiteral("Избранное");
    case HomeSection::notes:
        return QStringLiteral("Заметки");
    case HomeSection::links:
        return QStringLiteral("Ссылки");
    case HomeSection::unsorted:
        return QStringLiteral("Несортированное");
    case HomeSection::all:
        break;
    }
    return QStringLiteral("Все карточки");
}

// Each section sets one field of a default filter; all leaves it untouched.
CardFilter homeSectionFilter(HomeSection section) {
    CardFilter filter;
    switch (section) {
    case HomeSection::favorites:
        filter.isFavorite = true;
        break;
    case HomeSection::notes:
        filter.type = BookmarkType::note;
        break;
    case HomeSection::links:
        filter.excludeNotes = true;
        break;
    case HomeSection::unsorted:
        filter.unsortedOnly = true;
        break;
    case HomeSection::all:
        break;
    }
    return filter;
}

// Only the text after the first '?' is parsed, and the value is fully decoded: "/home?tag=c%2B%2B"
// gives "c++". No '?' or no tag item gives an empty string.
QString tagOfLocation(const QString &location) {
    const qsizetype question = location.indexOf(QLatin1Char('?'));
    if (question < 0) {
        return {};
    }
    const QUrlQuery query(location.mid(question + 1));
    return query.queryItemValue(QStringLiteral("tag"), QUrl::FullyDecoded);
}

} // namespace tavrin
