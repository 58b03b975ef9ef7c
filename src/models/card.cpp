/*
 * Maps a Card to and from backend JSON rows and offers copy and check helpers. cardFromJson reads
 * every column through RowReader; absent optional columns become empty optionals. cardToJson
 * writes every column back, with jsonOrNull for empty optionals, while cardToWriteJson writes only
 * the columns the client sets. copyCardWith applies sparse changes, and the remaining functions
 * test or clear the title and reminder state.
 */
#include "models/card.h"

#include "models/json_write.h"
#include "models/row_reader.h"
#include "models/text_trim.h"

namespace tavrin {

Card cardFromJson(const nlohmann::ordered_json &row) {
    const RowReader r("Card", row);
    Card card;
    card.id = r.requiredString("id");
    card.userId = r.requiredString("user_id");
    card.collectionId = r.optionalString("collection_id");
    card.url = r.requiredString("url");
    card.title = r.requiredString("title");
    card.description = r.optionalString("description");
    card.excerpt = r.optionalString("excerpt");
    card.coverImageUrl = r.optionalString("cover_image_url");
    card.faviconUrl = r.optionalString("favicon_url");
    // Falls back to link through enumOr's default.
    card.type = r.enumOr("type", kBookmarkTypeNames, BookmarkType::link);
    card.tags = r.stringList("tags");
    card.isFavorite = r.boolOr("is_favorite", false);
    card.sortOrder = r.intOr("sort_order", 0);
    card.domain = r.optionalString("domain");
    card.createdAt = r.requiredDateTime("created_at");
    card.updatedAt = r.requiredDateTime("updated_at");
    card.deletedAt = r.optionalDateTime("deleted_at");
    card.fullText = r.optionalString("full_text");
    card.cachedHtml = r.optionalString("cached_html");
    card.cachedAt = r.optionalDateTime("cached_at");
    card.lastCheckedAt = r.optionalDateTime("last_checked_at");
    card.httpStatus = r.optionalInt("http_status");
    card.filePath = r.optionalString("file_path");
    card.fileName = r.optionalString("file_name");
    // Accepts any number and cuts it toward zero, as for an attachment's size.
    card.fileSize = r.optionalTruncatedInteger("file_size");
    card.fileMime = r.optionalString("file_mime");
    card.remindAt = r.optionalDateTime("remind_at");
    return card;
}

nlohmann::ordered_json cardToJson(const Card &card) {
    // The full row: id, user_id, the timestamps and read-side columns such as domain, full_text
    // and http_status.
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["id"] = card.id;
    json["user_id"] = card.userId;
    json["collection_id"] = jsonOrNull(card.collectionId);
    json["url"] = card.url;
    json["title"] = card.title;
    json["description"] = jsonOrNull(card.description);
    json["excerpt"] = jsonOrNull(card.excerpt);
    json["cover_image_url"] = jsonOrNull(card.coverImageUrl);
    json["favicon_url"] = jsonOrNull(card.faviconUrl);
    json["type"] = toName(card.type);
    json["tags"] = card.tags;
    json["is_favorite"] = card.isFavorite;
    json["sort_order"] = card.sortOrder;
    json["domain"] = jsonOrNull(card.domain);
    json["created_at"] = formatDateTime(card.createdAt);
    json["updated_at"] = formatDateTime(card.updatedAt);
    json["deleted_at"] = jsonOrNull(card.deletedAt);
    json["full_text"] = jsonOrNull(card.fullText);
    json["cached_html"] = jsonOrNull(card.cachedHtml);
    json["cached_at"] = jsonOrNull(card.cachedAt);
    json["last_checked_at"] = jsonOrNull(card.lastCheckedAt);
    json["http_status"] = jsonOrNull(card.httpStatus);
    json["file_path"] = jsonOrNull(card.filePath);
    json["file_name"] = jsonOrNull(card.fileName);
    json["file_size"] = jsonOrNull(card.fileSize);
    json["file_mime"] = jsonOrNull(card.fileMime);
    json["remind_at"] = jsonOrNull(card.remindAt);
    return json;
}

nlohmann::ordered_json cardToWriteJson(const Card &card) {
    // Leaves out id, user_id, domain, created_at, updated_at, deleted_at, full_text, cached_html,
    // cached_at, last_checked_at, http_status and remind_at.
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["collection_id"] = jsonOrNull(card.collectionId);
    json["url"] = card.url;
    json["title"] = card.title;
    json["description"] = jsonOrNull(card.description);
    json["excerpt"] = jsonOrNull(card.excerpt);
    json["cover_image_url"] = jsonOrNull(card.coverImageUrl);
    json["favicon_url"] = jsonOrNull(card.faviconUrl);
    json["type"] = toName(card.type);
    json["tags"] = card.tags;
    json["is_favorite"] = card.isFavorite;
    json["sort_order"] = card.sortOrder;
    json["file_path"] = jsonOrNull(card.filePath);
    json["file_name"] = jsonOrNull(card.fileName);
    json["file_size"] = jsonOrNull(card.fileSize);
    json["file_mime"] = jsonOrNull(card.fileMime);
    return json;
}

Card copyCardWith(const Card &card, const CardChanges &changes) {
    Card copy = card;
    // A change holding no value leaves the field as it is. Fields not listed below (id, userId,
    // excerpt, sortOrder, the file columns, createdAt, deletedAt, lastCheckedAt, httpStatus) are
    // never changed here.
    auto replace = [](auto &field, const auto &replacement) {
        if (replacement) {
            field = *replacement;
        }
    };
    replace(copy.collectionId, changes.collectionId);
    replace(copy.url, changes.url);
    replace(copy.title, changes.title);
    replace(copy.description, changes.description);
    replace(copy.coverImageUrl, changes.coverImageUrl);
    replace(copy.faviconUrl, changes.faviconUrl);
    replace(copy.type, changes.type);
    replace(copy.tags, changes.tags);
    replace(copy.isFavorite, changes.isFavorite);
    replace(copy.domain, changes.domain);
    replace(copy.updatedAt, changes.updatedAt);
    replace(copy.fullText, changes.fullText);
    replace(copy.cachedHtml, changes.cachedHtml);
    replace(copy.cachedAt, changes.cachedAt);
    replace(copy.remindAt, changes.remindAt);
    return copy;
}

Card copyCardWithoutReminder(const Card &card) {
    // Uses the current local time as the new updatedAt.
    return copyCardWithoutReminder(card, DateTime::nowLocal());
}

Card copyCardWithoutReminder(const Card &card, const DateTime &now) {
    Card copy = card;
    // Only the reminder is cleared and updatedAt stamped; every other field is kept.
    copy.remindAt.reset();
    copy.updatedAt = now;
    return copy;
}

bool hasPlaceholderTitle(const Card &card) {
    const std::string_view title = trimWhiteSpace(card.title);
    if (title.empty() || title == card.url) {
        return true;
    }
    // Only a leading "www." is dropped: "shop.www.example.com" stays as it is.
    std::string_view domain = card.domain ? std::string_view(*card.domain) : std::string_view{};
    if (domain.starts_with("www.")) {
        domain.remove_prefix(4);
    }
    // An absent or empty domain never matches, so such a title counts only when it is empty or
    // equals the url.
    return !domain.empty() && title == domain;
}

bool hasActiveReminder(const Card &card, const DateTime &now) {
    // A card without remindAt has no reminder; otherwise the reminder is active only when remindAt
    // isAfter now.
    return card.remindAt && card.remindAt->isAfter(now);
}

} // namespace tavrin
