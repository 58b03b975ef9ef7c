#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace tavrin {

// A marked passage of a card's document, one row of table `highlights`. The position object is
// {"type": "pdf", "page": n, "attachment_id": id}, or {"type": "epub", "chapter": ...}.
struct Highlight {
    std::string id{};
    std::string text{};
    std::optional<std::string> note{};
    std::optional<nlohmann::ordered_json> positionData{}; // always a JSON object when set

    bool operator==(const Highlight &) const = default;
};

// Also requires `bookmark_id`, `user_id` (texts) and `created_at` (date-time text), and accepts
// `color` only as a text or null; none of them is kept. A `position_data` that is not an object
// (a JSON text holding an object included) is a failure. Throws FormatError for a bad row.
Highlight highlightFromJson(const nlohmann::ordered_json &row);

} // namespace tavrin
