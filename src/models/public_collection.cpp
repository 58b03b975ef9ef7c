/*
 * Reads the public page of a published collection. publicCollectionFromJson checks that
 * `collection` is a map and hands it to collectionFromJson. It then reads each entry of
 * `bookmarks` through publicCardFromJson, whose RowReader checks the card keys. Any bad key throws
 * FormatError, so no partial collection is returned.
 */
#include "models/public_collection.h"

#include "models/row_reader.h"

#include <algorithm>
#include <limits>

namespace tavrin {

Card publicCardFromJson(const nlohmann::ordered_json &row) {
    const RowReader r("PublicCard", row);
    Card card;
    card.id = r.requiredString("id");
    card.url = r.requiredString("url");
    card.title = r.requiredString("title");
    card.description = r.optionalString("description");
    card.coverImageUrl = r.optionalString("cover_image_url");
    card.faviconUrl = r.optionalString("favicon_url");
    card.type = r.enumOr("type", kBookmarkTypeNames, BookmarkType::link);
    card.tags = r.stringList("tags");
    // Another user's number: kept inside the range of the field rather than wrapped.
    const std::int64_t order = r.optionalTruncatedInteger("sort_order").value_or(0);
    // For example, a sort_order of 3.9 truncates to 3, 5e9 clamps to 2147483647 and -5e9 to
    // INT_MIN. A non-number, or a value beyond 64 bits, still fails inside the reader.
    card.sortOrder = static_cast<int>(
        std::clamp<std::int64_t>(order, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    card.domain = r.optionalString("domain");
    card.createdAt = r.requiredDateTime("created_at");
    // The row carries a single time, and both fields take it.
    card.updatedAt = card.createdAt;
    return card;
}

PublicCollection publicCollectionFromJson(const nlohmann::ordered_json &map) {
    const RowReader r("PublicCollection", map);
    const nlohmann::ordered_json *collection = r.find("collection");
    // find maps null to nullptr, so a null collection fails like an absent one and reports "found:
    // null".
    if (collection == nullptr || !collection->is_object()) {
        r.fail("collection", "a map");
    }
    PublicCollection result;
    result.collection = collectionFromJson(*collection);
    // find gives nullptr for an absent or null key, so such a `bookmarks` leaves the card list
    // empty.
    if (const nlohmann::ordered_json *cards = r.find("bookmarks")) {
        if (!cards->is_array()) {
            r.fail("bookmarks", "a list");
        }
        result.cards.reserve(cards->size());
        for (const nlohmann::ordered_json &card : *cards) {
            result.cards.push_back(publicCardFromJson(card));
        }
    }
    return result;
}

} // namespace tavrin
