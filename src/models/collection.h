#pragma once

#include "models/date_time.h"
#include "models/enum_names.h"

#include <array>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace tavrin {

// Layout of a card list; stored in `view_mode` by its value name.
enum class ViewMode { list, grid, masonry, headlines };

inline constexpr EnumNames<ViewMode, 4> kViewModeNames{"ViewMode", {"list", "grid", "masonry", "headlines"}};
inline constexpr std::array<ViewMode, 4> kAllViewModes{ViewMode::list, ViewMode::grid, ViewMode::masonry,
                                                       ViewMode::headlines};

constexpr std::string_view toName(ViewMode value) {
    return kViewModeNames.nameOf(value);
}
inline std::string toText(ViewMode value) {
    return kViewModeNames.textOf(value);
}
constexpr std::optional<ViewMode> viewModeByName(std::string_view name) {
    return kViewModeNames.byName(name);
}

inline constexpr std::string_view kDefaultCollectionIcon = "folder";
inline constexpr std::string_view kDefaultCollectionColor = "#6366f1";

// A folder of cards, one row of table `collections`.
struct Collection {
    std::string id{};
    std::string userId{};                  // owner
    std::optional<std::string> parentId{}; // none: top level
    std::string name{};
    std::optional<std::string> description{};
    std::string icon{kDefaultCollectionIcon};
    std::string color{kDefaultCollectionColor}; // "#rrggbb"
    int sortOrder = 0;
    bool isPublic = false;
    std::optional<std::string> publicSlug{};
    ViewMode viewMode = ViewMode::list;
    DateTime createdAt{};
    DateTime updatedAt{};

    bool operator==(const Collection &) const = default;
};

// Replacements for copyCollectionWith; none keeps the value, so a parent cannot be cleared here.
struct CollectionChanges {
    std::optional<std::string> parentId{};
    std::optional<std::string> name{};
    std::optional<std::string> description{};
    std::optional<std::string> icon{};
    std::optional<std::string> color{};
    std::optional<bool> isPublic{};
    std::optional<std::string> publicSlug{};
    std::optional<DateTime> updatedAt{};
};

// Throws FormatError for a bad row; an unknown `view_mode` (names are case-sensitive) reads as list.
Collection collectionFromJson(const nlohmann::ordered_json &row);
// All 13 keys in field order.
nlohmann::ordered_json collectionToJson(const Collection &collection);
// The 8 columns of insert and update; a parent of none is written as null (top level).
nlohmann::ordered_json collectionToWriteJson(const Collection &collection);
Collection copyCollectionWith(const Collection &collection, const CollectionChanges &changes);

} // namespace tavrin
