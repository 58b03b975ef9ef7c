#pragma once

// The filter and sort order of the card list: which live cards a section shows and in what
// order. The default (every live card, newest first) is the list of the home page.

#include "models/bookmark_type.h"
#include "models/enum_names.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin {

enum class SortField { createdAt, title, domain, updatedAt };
enum class SortDirection { asc, desc };

inline constexpr EnumNames<SortField, 4> kSortFieldNames{"SortField",
                                                         {"createdAt", "title", "domain", "updatedAt"}};
inline constexpr EnumNames<SortDirection, 2> kSortDirectionNames{"SortDirection", {"asc", "desc"}};

inline constexpr std::array<SortField, 4> kAllSortFields{SortField::createdAt, SortField::title,
                                                         SortField::domain, SortField::updatedAt};

constexpr std::string_view toName(SortField value) {
    return kSortFieldNames.nameOf(value);
}
constexpr std::string_view toName(SortDirection value) {
    return kSortDirectionNames.nameOf(value);
}
inline std::string toText(SortField value) {
    return kSortFieldNames.textOf(value);
}
inline std::string toText(SortDirection value) {
    return kSortDirectionNames.textOf(value);
}
constexpr std::optional<SortField> sortFieldByName(std::string_view name) {
    return kSortFieldNames.byName(name);
}
constexpr std::optional<SortDirection> sortDirectionByName(std::string_view name) {
    return kSortDirectionNames.byName(name);
}

// The backend column a sort field orders by.
constexpr std::string_view sortColumn(SortField field) {
    switch (field) {
    case SortField::createdAt:
        return "created_at";
    case SortField::title:
        return "title";
    case SortField::domain:
        return "domain";
    case SortField::updatedAt:
        return "updated_at";
    }
    return "created_at";
}

struct CardFilter {
    std::optional<std::string> collectionId{};      // none: any collection
    std::optional<bool> isFavorite{};               // none: favourites and others
    std::optional<BookmarkType> type{};             // none: every type
    std::optional<std::vector<std::string>> tags{}; // none or empty: no tag condition
    bool excludeNotes = false;
    bool unsortedOnly = false; // only cards without a collection
    SortField sortField = SortField::createdAt;
    SortDirection sortDirection = SortDirection::desc;

    bool operator==(const CardFilter &) const = default;
};

// The filter button's badge: a type is chosen or at least one tag is.
constexpr bool hasActiveFilter(const CardFilter &filter) {
    return filter.type.has_value() || (filter.tags.has_value() && !filter.tags->empty());
}

} // namespace tavrin
