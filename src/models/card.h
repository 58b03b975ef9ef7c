#pragma once

#include "models/bookmark_type.h"
#include "models/date_time.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace tavrin {

// One saved item, one row of table `bookmarks`: a web link with its page data and archived copy,
// a plain note (text in `description`, empty `url`), or a card that carries a file. A card not
// yet stored has the empty `id` and `userId`.
struct Card {
    std::string id{};
    std::string userId{};
    std::optional<std::string> collectionId{}; // none: card without collection
    std::string url{};
    std::string title{};
    std::optional<std::string> description{};
    std::optional<std::string> excerpt{};
    std::optional<std::string> coverImageUrl{};
    std::optional<std::string> faviconUrl{};
    BookmarkType type = BookmarkType::link;
    std::vector<std::string> tags{};
    bool isFavorite = false;
    int sortOrder = 0;
    std::optional<std::string> domain{}; // host of the URL, derived by the backend
    DateTime createdAt{};
    DateTime updatedAt{};
    std::optional<DateTime> deletedAt{};     // set while the card is in the trash
    std::optional<std::string> fullText{};   // archived article text; list reads leave it out
    std::optional<std::string> cachedHtml{}; // archived article HTML; list reads leave it out
    std::optional<DateTime> cachedAt{};
    std::optional<DateTime> lastCheckedAt{};
    std::optional<int> httpStatus{}; // status of the last link check
    std::optional<std::string> filePath{};
    std::optional<std::string> fileName{};
    std::optional<std::int64_t> fileSize{}; // bytes
    std::optional<std::string> fileMime{};
    std::optional<DateTime> remindAt{};

    bool operator==(const Card &) const = default;
};

// Replacements for copyCardWith. A member left as none keeps the card's value, so this can
// never clear a field (see copyCardWithoutReminder for the one field that needs clearing).
// Members carry `{}` so that designated initializers ({.title = t}) may leave the rest out
// without -Wmissing-field-initializers; the records follow the same rule.
struct CardChanges {
    std::optional<std::string> collectionId{};
    std::optional<std::string> url{};
    std::optional<std::string> title{};
    std::optional<std::string> description{};
    std::optional<std::string> coverImageUrl{};
    std::optional<std::string> faviconUrl{};
    std::optional<BookmarkType> type{};
    std::optional<std::vector<std::string>> tags{};
    std::optional<bool> isFavorite{};
    std::optional<std::string> domain{};
    std::optional<DateTime> updatedAt{};
    std::optional<std::string> fullText{};
    std::optional<std::string> cachedHtml{};
    std::optional<DateTime> cachedAt{};
    std::optional<DateTime> remindAt{};
};

// Reads a row of `bookmarks` (or of the search procedure, or an imported JSON card). Extra keys
// are ignored; an unknown `type` reads as link. Throws FormatError for a non-object row, a
// missing or mistyped required key, a mistyped optional key or an unreadable date-time.
Card cardFromJson(const nlohmann::ordered_json &row);

// All 27 keys in field order; none is null, date-times as date-time texts.
nlohmann::ordered_json cardToJson(const Card &card);

// The 15 columns the client inserts and updates, none as null. Never carries the id, the owner,
// the domain, the times, the archive or the link-check columns: those have writers of their own.
nlohmann::ordered_json cardToWriteJson(const Card &card);

Card copyCardWith(const Card &card, const CardChanges &changes);

// A copy without reminder whose updatedAt is `now` (the current local time by default).
Card copyCardWithoutReminder(const Card &card);
Card copyCardWithoutReminder(const Card &card, const DateTime &now);

// True when the title says nothing beyond the address: blank, equal to the URL, or equal to the
// domain without a leading "www.".
bool hasPlaceholderTitle(const Card &card);

// A reminder that is set and still ahead of `now`.
bool hasActiveReminder(const Card &card, const DateTime &now);

} // namespace tavrin
