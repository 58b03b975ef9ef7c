#pragma once

#include "models/card.h"
#include "models/collection.h"

#include <nlohmann/json.hpp>
#include <vector>

namespace tavrin {

// A published collection as anyone may see it: the collection and its cards, read-only.
struct PublicCollection {
    Collection collection{};
    std::vector<Card> cards{};

    bool operator==(const PublicCollection &) const = default;
};

// One card of the public page. `id`, `url`, `title` and `created_at` (used as both creation and
// update time) are required; `description`, `cover_image_url`, `favicon_url` and `domain` are
// optional texts; an unknown `type` reads as link, absent `tags` as none, `sort_order` is any
// number cut to an integer (0 when absent). The card has no owner, no collection and is not a
// favourite. Throws FormatError for a bad row.
Card publicCardFromJson(const nlohmann::ordered_json &row);

// The map of the public page: `collection` (a collection row) and `bookmarks` (a list of cards;
// absent or null gives none). Throws FormatError when either is malformed.
PublicCollection publicCollectionFromJson(const nlohmann::ordered_json &map);

} // namespace tavrin
