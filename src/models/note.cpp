/*
 * Converts notes between `notes` rows and the JSON maps the writes send. A RowReader checks each
 * key of a read row. noteToJson writes all eight keys, with an absent quote text or colour as
 * null, and the insert map leaves out the id and both times. copyNoteWithContent builds the edited
 * value that an update then sends whole.
 */
#include "models/note.h"

#include "models/json_write.h"
#include "models/row_reader.h"

namespace tavrin {

Note noteFromJson(const nlohmann::ordered_json &row) {
    const RowReader r("Note", row);
    Note note;
    note.id = r.requiredString("id");
    note.bookmarkId = r.requiredString("bookmark_id");
    note.userId = r.requiredString("user_id");
    note.content = r.requiredString("content");
    note.highlightText = r.optionalString("highlight_text");
    note.highlightColor = r.optionalString("highlight_color");
    note.createdAt = r.requiredDateTime("created_at");
    note.updatedAt = r.requiredDateTime("updated_at");
    return note;
}

nlohmann::ordered_json noteToJson(const Note &note) {
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["id"] = note.id;
    json["bookmark_id"] = note.bookmarkId;
    json["user_id"] = note.userId;
    json["content"] = note.content;
    // jsonOrNull writes an absent quote as null rather than dropping the key, so sending the whole
    // map clears the column.
    json["highlight_text"] = jsonOrNull(note.highlightText);
    json["highlight_color"] = jsonOrNull(note.highlightColor);
    json["created_at"] = formatDateTime(note.createdAt);
    json["updated_at"] = formatDateTime(note.updatedAt);
    return json;
}

nlohmann::ordered_json noteToInsertJson(const Note &note) {
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["bookmark_id"] = note.bookmarkId;
    json["user_id"] = note.userId;
    json["content"] = note.content;
    json["highlight_text"] = jsonOrNull(note.highlightText);
    json["highlight_color"] = jsonOrNull(note.highlightColor);
    return json;
}

// content is taken by value and moved in; every other field, createdAt included, is copied
// unchanged from note.
Note copyNoteWithContent(const Note &note, std::string content, const DateTime &updatedAt) {
    Note copy = note;
    copy.content = std::move(content);
    copy.updatedAt = updatedAt;
    return copy;
}

} // namespace tavrin
