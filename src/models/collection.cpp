/*
 * Converts Collection records between backend row JSON and the struct, and makes edited copies.
 * Rows are read through RowReader, which checks each key's kind and supplies defaults. One writer
 * gives the full row for export and display; the other gives the narrower column set for insert
 * and update, both in field order.
 */
#include "models/collection.h"

#include "models/json_write.h"
#include "models/row_reader.h"

namespace tavrin {

// Every key is read, but only some are required. Icon, color, sort order, visibility and view mode
// fall back to the same defaults a default-built Collection carries, so a sparse row and a fresh
// struct agree.
Collection collectionFromJson(const nlohmann::ordered_json &row) {
    const RowReader r("Collection", row);
    Collection collection;
    collection.id = r.requiredString("id");
    collection.userId = r.requiredString("user_id");
    collection.parentId = r.optionalString("parent_id");
    collection.name = r.requiredString("name");
    collection.description = r.optionalString("description");
    collection.icon = r.stringOr("icon", kDefaultCollectionIcon);
    collection.color = r.stringOr("color", kDefaultCollectionColor);
    collection.sortOrder = r.intOr("sort_order", 0);
    collection.isPublic = r.boolOr("is_public", false);
    collection.publicSlug = r.optionalString("public_slug");
    collection.viewMode = r.enumOr("view_mode", kViewModeNames, ViewMode::list);
    collection.createdAt = r.requiredDateTime("created_at");
    collection.updatedAt = r.requiredDateTime("updated_at");
    return collection;
}

// Optional fields become JSON null through jsonOrNull instead of being left out, so every row has
// all 13 keys.
nlohmann::ordered_json collectionToJson(const Collection &collection) {
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["id"] = collection.id;
    json["user_id"] = collection.userId;
    json["parent_id"] = jsonOrNull(collection.parentId);
    json["name"] = collection.name;
    json["description"] = jsonOrNull(collection.description);
    json["icon"] = collection.icon;
    json["color"] = collection.color;
    json["sort_order"] = collection.sortOrder;
    json["is_public"] = collection.isPublic;
    json["public_slug"] = jsonOrNull(collection.publicSlug);
    json["view_mode"] = toName(collection.viewMode);
    json["created_at"] = formatDateTime(collection.createdAt);
    json["updated_at"] = formatDateTime(collection.updatedAt);
    return json;
}

// Leaves out the id, the owner, the public slug and both times. is_public is written, but
// public_slug is not among the written columns.
nlohmann::ordered_json collectionToWriteJson(const Collection &collection) {
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["parent_id"] = jsonOrNull(collection.parentId);
    json["name"] = collection.name;
    json["description"] = jsonOrNull(collection.description);
    json["icon"] = collection.icon;
    json["color"] = collection.color;
    json["sort_order"] = collection.sortOrder;
    json["is_public"] = collection.isPublic;
    json["view_mode"] = toName(collection.viewMode);
    return json;
}

Collection copyCollectionWith(const Collection &collection, const CollectionChanges &changes) {
    Collection copy = collection;
    // Works for every field and replacement pair: a set optional overwrites the field and an empty
    // one keeps it. sortOrder and viewMode have no replacement, so they always carry over
    // unchanged.
    auto replace = [](auto &field, const auto &replacement) {
        if (replacement) {
            field = *replacement;
        }
    };
    replace(copy.parentId, changes.parentId);
    replace(copy.name, changes.name);
    replace(copy.description, changes.description);
    replace(copy.icon, changes.icon);
    replace(copy.color, changes.color);
    replace(copy.isPublic, changes.isPublic);
    replace(copy.publicSlug, changes.publicSlug);
    replace(copy.updatedAt, changes.updatedAt);
    return copy;
}

} // namespace tavrin
