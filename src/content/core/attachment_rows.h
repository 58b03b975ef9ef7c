#pragma once

// An attachment as the views read it: a map of its fields and of what the views decide by them
// (size text, icon, viewer kind, thumbnail kind).

#include "models/attachment.h"

#include <QVariantMap>

namespace tavrin {

// Keys: id, bookmarkId, path, name, mime (empty when unknown), size (-1 when unknown), sizeText
// (empty when unknown), icon, canOpenInApp, kind (the viewer's FileKind as an int), thumbnail
// ("image", "pdf" or "icon").
QVariantMap attachmentRow(const Attachment &attachment);
// The attachment of such a map; the keys not listed in the record are ignored.
Attachment attachmentFromRow(const QVariantMap &row);

// PDF thumbnails are only drawn for files up to this size (a missing size counts as 0).
inline constexpr qint64 kPdfThumbnailMaxBytes = 5'242'880;

} // namespace tavrin
