/*
 * Names the six bookmark kinds and maps each kind to and from its stored name through EnumNames.
 */
#pragma once

#include "models/enum_names.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace tavrin {

// The kind of a card; stored in column `type` by its value name.
enum class BookmarkType { link, article, image, video, document, note };

inline constexpr EnumNames<BookmarkType, 6> kBookmarkTypeNames{
    "BookmarkType", {"link", "article", "image", "video", "document", "note"}};

// Lists every kind in declaration order, for code that iterates over all kinds. A new kind must be
// added here, to the enum and to kBookmarkTypeNames.
inline constexpr std::array<BookmarkType, 6> kAllBookmarkTypes{BookmarkType::link,     BookmarkType::article,
                                                               BookmarkType::image,    BookmarkType::video,
                                                               BookmarkType::document, BookmarkType::note};

constexpr std::string_view toName(BookmarkType value) {
    return kBookmarkTypeNames.nameOf(value);
}
inline std::string toText(BookmarkType value) {
    return kBookmarkTypeNames.textOf(value);
}
constexpr std::optional<BookmarkType> bookmarkTypeByName(std::string_view name) {
    return kBookmarkTypeNames.byName(name);
}

} // namespace tavrin
