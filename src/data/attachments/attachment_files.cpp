/*
 * Pure rules on file names and MIME types for the attachment code, where the lower-case extension
 * is the key to most decisions. mimeTypeForFileName maps it through a fixed table, and fileKindOf
 * tries the MIME type and extension against an ordered series of rules. attachmentStoragePath
 * builds a random object path that keeps the extension only when it is plain.
 */
#include "data/attachments/attachment_files.h"

#include "common/format.h"

#include <QHash>
#include <QRegularExpression>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace tavrin {

namespace {

// The image extensions, shared by fileKindOf and isImageAttachment.
const QStringList kImageExtensions = {u"png"_s, u"jpg"_s, u"jpeg"_s, u"gif"_s, u"webp"_s, u"bmp"_s};

QString mimeOrEmpty(const std::optional<QString> &mime) {
    return mime.value_or(QString());
}

} // namespace

const QStringList &pickerExtensions() {
    static const QStringList extensions = {u"pdf"_s,  u"epub"_s, u"fb2"_s,  u"png"_s, u"jpg"_s,
                                           u"jpeg"_s, u"gif"_s,  u"webp"_s, u"bmp"_s, u"doc"_s,
                                           u"docx"_s, u"odt"_s,  u"rtf"_s,  u"txt"_s, u"md"_s,
                                           u"csv"_s,  u"json"_s, u"html"_s, u"zip"_s, u"rar"_s};
    return extensions;
}

QString fileExtensionOf(const QString &fileName) {
    // Last full stop only: "book.tar.gz" gives "gz", "README" gives nothing, "notes." gives an
    // empty string because nothing follows the dot, and ".bashrc" gives "bashrc".
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot < 0) {
        return {};
    }
    return fileName.mid(dot + 1).toLower();
}

QString extensionForUpload(const QString &fileName) {
    return fileExtensionOf(fileName);
}

QString mimeTypeForFileName(const QString &fileName) {
    static const QHash<QString, QString> types = {
        {u"pdf"_s, u"application/pdf"_s},
        {u"epub"_s, u"application/epub+zip"_s},
        {u"png"_s, u"image/png"_s},
        {u"jpg"_s, u"image/jpeg"_s},
        {u"jpeg"_s, u"image/jpeg"_s},
        {u"gif"_s, u"image/gif"_s},
        {u"webp"_s, u"image/webp"_s},
        {u"doc"_s, u"application/msword"_s},
        {u"docx"_s, u"application/vnd.openxmlformats-officedocument.wordprocessingml.document"_s},
        {u"txt"_s, u"text/plain"_s},
        {u"md"_s, u"text/markdown"_s},
        {u"bmp"_s, u"image/bmp"_s},
        {u"fb2"_s, u"application/x-fictionbook+xml"_s},
        {u"odt"_s, u"application/vnd.oasis.opendocument.text"_s},
        {u"rtf"_s, u"application/rtf"_s},
        {u"csv"_s, u"text/csv"_s},
        {u"json"_s, u"application/json"_s},
        {u"html"_s, u"text/html"_s},
        {u"zip"_s, u"application/zip"_s},
        {u"rar"_s, u"application/vnd.rar"_s},
    };
    // Looked up by the lower-cased extension, so "Photo.JPG" gives image/jpeg; "log" and every
    // other extension missing from the table give the octet-stream default.
    return types.value(fileExtensionOf(fileName), u"application/octet-stream"_s);
}

FileKind fileKindOf(const std::optional<QString> &mimeType, const QString &fileName) {
    const QString mime = mimeOrEmpty(mimeType);
    const QString extension = fileExtensionOf(fileName);
    // The first matching rule wins: a file named "scan.pdf" with MIME type image/png is a Pdf, and
    // text/markdown is caught before the general text/ prefix would make it Text.
    if (mime == u"application/pdf" || extension == u"pdf") {
        return FileKind::Pdf;
    }
    if (mime.startsWith(u"image/") || kImageExtensions.contains(extension)) {
        return FileKind::Image;
    }
    // FB2 is recognised by its extension alone.
    if (extension == u"fb2") {
        return FileKind::Fb2;
    }
    if (mime == u"text/markdown" || extension == u"md") {
        return FileKind::Markdown;
    }
    if (mime == u"application/json" || extension == u"json") {
        return FileKind::Json;
    }
    if (mime == u"text/csv" || extension == u"csv") {
        return FileKind::Csv;
    }
    // "log" opens as text although the picker does not offer it.
    if (mime.startsWith(u"text/") || extension == u"txt" || extension == u"log") {
        return FileKind::Text;
    }
    return FileKind::Unsupported;
}

FileKind fileKindOf(const Attachment &attachment) {
    // A missing MIME type stays missing, which the other overload then treats as empty.
    const std::optional<QString> mime =
        attachment.mime ? std::optional<QString>(QString::fromStdString(*attachment.mime)) : std::nullopt;
    return fileKindOf(mime, QString::fromStdString(attachment.name));
}

bool canOpenInApp(const std::optional<QString> &mime, const QString &fileName) {
    return fileKindOf(mime, fileName) != FileKind::Unsupported;
}

bool isImageAttachment(const Attachment &attachment) {
    const QString mime = QString::fromStdString(attachment.mime.value_or(std::string()));
    // The image rule of fileKindOf without the PDF rule before it, so "scan.pdf" with an image/
    // MIME type counts as an image here.
    return mime.startsWith(u"image/") ||
           kImageExtensions.contains(fileExtensionOf(QString::fromStdString(attachment.name)));
}

bool isPdfAttachment(const Attachment &attachment) {
    return attachment.mime.value_or(std::string()) == "application/pdf" ||
           fileExtensionOf(QString::fromStdString(attachment.name)) == u"pdf";
}

QString attachmentIcon(const Attachment &attachment) {
    const QString mime = QString::fromStdString(attachment.mime.value_or(std::string()));
    const QString extension = fileExtensionOf(QString::fromStdString(attachment.name));
    // Images and PDFs get their icons by MIME type only; EPUB goes by MIME type, and FB2, ZIP and
    // RAR go by extension.
    if (mime.startsWith(u"image/")) {
        return u"image"_s;
    }
    if (mime == u"application/pdf") {
        return u"picture_as_pdf"_s;
    }
    if (mime == u"application/epub+zip" || extension == u"fb2") {
        return u"menu_book"_s;
    }
    if (extension == u"zip" || extension == u"rar") {
        return u"folder_zip"_s;
    }
    return u"insert_drive_file"_s;
}

QString attachmentStoragePath(const QString &userId, const QString &fileName) {
    // A name such as "a.b/../c" has the "extension" "b/../c": only a plain one may reach the path.
    static const QRegularExpression plain(u"^[a-z0-9]{1,16}$"_s);
    // The UUID alone keeps two uploads of the same name from sharing a path.
    QString path = userId + u'/' + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString extension = extensionForUpload(fileName);
    // For "Report.DOCX" the path ends in ".docx"; an extension of 17 or more characters, or one
    // with non-Latin letters such as "док", leaves the path without one.
    if (plain.match(extension).hasMatch()) {
        path += u'.' + extension;
    }
    return path;
}

QString fileTooLargeMessage(qint64 size) {
    return u"Файл слишком большой: "_s + formatFileSize(size) + u". Максимум — "_s +
           formatFileSize(kMaxAttachmentBytes) + u"."_s;
}

} // namespace tavrin
