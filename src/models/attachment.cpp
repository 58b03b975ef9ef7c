/*
 * Reads one attachment row through RowReader, checking each column in turn.
 */
#include "models/attachment.h"

#include "models/row_reader.h"

namespace tavrin {

Attachment attachmentFromJson(const nlohmann::ordered_json &row) {
    const RowReader r("Attachment", row);
    Attachment attachment;
    attachment.id = r.requiredString("id");
    attachment.bookmarkId = r.requiredString("bookmark_id");
    // user_id and created_at are read only to validate them; a bad one still throws.
    r.requiredString("user_id");
    attachment.path = r.requiredString("path");
    attachment.name = r.requiredString("name");
    attachment.size = r.optionalTruncatedInteger("size");
    attachment.mime = r.optionalString("mime");
    r.requiredDateTime("created_at");
    return attachment;
}

} // namespace tavrin
