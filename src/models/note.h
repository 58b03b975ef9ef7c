#pragma once

#include "models/date_time.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace tavrin {

// A text note on a card, one row of table `notes`, optionally quoting a highlighted passage.
struct Note {
    std::string id{};
    std::string bookmarkId{};
    std::string userId{};
    std::string content{};
    std::optional<std::string> highlightText{};
    std::optional<std::string> highlightColor{};
    DateTime createdAt{};
    DateTime updatedAt{};

    bool operator==(const Note &) const = default;
};

// Throws FormatError for a bad row.
Note noteFromJson(const nlohmann::ordered_json &row);
// All 8 keys; the update of a note sends this whole map.
nlohmann::ordered_json noteToJson(const Note &note);
// bookmark_id, user_id, content, highlight_text, highlight_color.
nlohmann::ordered_json noteToInsertJson(const Note &note);
Note copyNoteWithContent(const Note &note, std::string content, const DateTime &updatedAt);

} // namespace tavrin
