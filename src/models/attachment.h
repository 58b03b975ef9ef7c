#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace tavrin {

// A file attached to a card, one row of table `bookmark_attachments`.
struct Attachment {
    std::string id{};
    std::string bookmarkId{};
    std::string path{};                 // object path in the storage bucket
    std::string name{};                 // file name shown to the user
    std::optional<std::int64_t> size{}; // bytes
    std::optional<std::string> mime{};

    bool operator==(const Attachment &) const = default;
};

// Also requires `user_id` (text) and `created_at` (date-time text), which are not kept. `size`
// may be any number and is cut toward zero. Throws FormatError for a bad row.
Attachment attachmentFromJson(const nlohmann::ordered_json &row);

} // namespace tavrin
