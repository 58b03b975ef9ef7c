/*
 * Reads a highlight row into a Highlight, keeping its id, text, note and position data.
 */
#include "models/highlight.h"

#include "models/row_reader.h"

namespace tavrin {

Highlight highlightFromJson(const nlohmann::ordered_json &row) {
    const RowReader r("Highlight", row);
    Highlight highlight;
    highlight.id = r.requiredString("id");
    // The card, owner, color and creation-time keys are read only to check their presence and
    // kind; their values are not kept.
    r.requiredString("bookmark_id");
    r.requiredString("user_id");
    highlight.text = r.requiredString("text");
    highlight.note = r.optionalString("note");
    r.optionalString("color");
    // When position_data is found, it must be an object; anything else is reported through fail.
    // Its JSON is stored as is.
    if (const nlohmann::ordered_json *position = r.find("position_data")) {
        if (!position->is_object()) {
            r.fail("position_data", "an object or null");
        }
        highlight.positionData = *position;
    }
    r.requiredDateTime("created_at");
    return highlight;
}

} // namespace tavrin
