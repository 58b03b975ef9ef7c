#pragma once

// The rules of attached files that need no backend: the extension and MIME type of a file name,
// the picker's extension list and size limit, the storage path of a new object, and the kind of
// in-app view a file gets.

#include "models/attachment.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace tavrin {

// Largest file that may be attached: 25 MiB, that size itself included.
inline constexpr qint64 kMaxAttachmentBytes = 26'214'400;
// Signed download addresses stay valid this long.
inline constexpr int kAttachmentSignedUrlSeconds = 3600;
// Uploads are cached by clients for this long.
inline constexpr int kAttachmentCacheSeconds = 3600;

// The in-app view of a file, in the order the rules of fileKindOf try them.
enum class FileKind { Pdf, Image, Fb2, Markdown, Json, Csv, Text, Unsupported };

// The 20 extensions the file dialog offers, in its order.
const QStringList &pickerExtensions();

// The text after the last full stop, in lower case; empty without a full stop or when the name
// ends with one.
QString fileExtensionOf(const QString &fileName);
// The extension a stored object gets; the same rule.
QString extensionForUpload(const QString &fileName);
// By the extension; "application/octet-stream" for anything unknown.
QString mimeTypeForFileName(const QString &fileName);

// A missing MIME type counts as empty.
FileKind fileKindOf(const std::optional<QString> &mime, const QString &fileName);
// The same rule for a stored attachment, by its MIME type and name.
FileKind fileKindOf(const Attachment &attachment);
bool canOpenInApp(const std::optional<QString> &mime, const QString &fileName);
bool isImageAttachment(const Attachment &attachment);
// A PDF by its MIME type or extension (thumbnails render its first page).
bool isPdfAttachment(const Attachment &attachment);

// The Material icon name of a file's icon tile.
QString attachmentIcon(const Attachment &attachment);

// Where a new object of the user goes: "<user id>/<random v4 UUID>[.<extension>]". The user's file
// name never enters the path beyond its lower-case extension, and only when that extension is a
// plain run of letters and digits.
QString attachmentStoragePath(const QString &userId, const QString &fileName);

// "Файл слишком большой: <size>. Максимум — 25.0 МБ."
QString fileTooLargeMessage(qint64 size);

} // namespace tavrin
