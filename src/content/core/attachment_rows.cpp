/*
 * Converts an attachment to the QVariantMap the views bind to, and back again. The derived keys
 * are computed here from the attachment. attachmentFromRow reads back only the stored fields, so a
 * row round-trips to the same attachment while the derived values are ignored.
 */
#include "content/core/attachment_rows.h"

#include "common/format.h"
#include "content/core/attachment_opening.h"
#include "content/core/conversion_options.h"
#include "data/attachments/attachment_files.h"

namespace tavrin {

namespace {

// A picture gets an image thumbnail. A PDF gets one only up to kPdfThumbnailMaxBytes, and an
// unknown size counts as 0, so it qualifies.
QString thumbnailOf(const Attachment &attachment) {
    if (isImageAttachment(attachment)) {
        return QStringLiteral("image");
    }
    if (isPdfAttachment(attachment) && attachment.size.value_or(0) <= kPdfThumbnailMaxBytes) {
        return QStringLiteral("pdf");
    }
    return QStringLiteral("icon");
}

} // namespace

QVariantMap attachmentRow(const Attachment &attachment) {
    // An unknown size is written as -1 and an unknown mime as an empty string; attachmentFromRow
    // maps both back to none.
    return {
        {QStringLiteral("id"), QString::fromStdString(attachment.id)},
        {QStringLiteral("bookmarkId"), QString::fromStdString(attachment.bookmarkId)},
        {QStringLiteral("path"), QString::fromStdString(attachment.path)},
        {QStringLiteral("name"), QString::fromStdString(attachment.name)},
        {QStringLiteral("mime"), QString::fromStdString(attachment.mime.value_or(std::string()))},
        {QStringLiteral("size"), attachment.size ? qint64(*attachment.size) : qint64(-1)},
        {QStringLiteral("sizeText"), attachment.size ? formatFileSize(*attachment.size) : QString()},
        {QStringLiteral("icon"), attachmentIcon(attachment)},
        {QStringLiteral("canOpenInApp"), attachmentOpeningOf(attachment) == AttachmentOpening::InApp},
        {QStringLiteral("kind"), int(fileKindOf(attachment))},
        {QStringLiteral("thumbnail"), thumbnailOf(attachment)},
        {QStringLiteral("convertible"), canConvertAttachment(attachment)},
    };
}

Attachment attachmentFromRow(const QVariantMap &row) {
    Attachment attachment;
    attachment.id = row.value(QStringLiteral("id")).toString().toStdString();
    attachment.bookmarkId = row.value(QStringLiteral("bookmarkId")).toString().toStdString();
    attachment.path = row.value(QStringLiteral("path")).toString().toStdString();
    attachment.name = row.value(QStringLiteral("name")).toString().toStdString();
    const QString mime = row.value(QStringLiteral("mime")).toString();
    // An empty mime string, as written for an unknown mime, leaves mime unset.
    if (!mime.isEmpty()) {
        attachment.mime = mime.toStdString();
    }
    bool ok = false;
    const qint64 size = row.value(QStringLiteral("size")).toLongLong(&ok);
    // The -1 written for an unknown size, or a value that is not a number, leaves size unset.
    if (ok && size >= 0) {
        attachment.size = size;
    }
    return attachment;
}

} // namespace tavrin
