/*
 * Ties the attachment files in storage to the rows of bookmark_attachments. Adding always uploads
 * first and inserts the row second, removing the uploaded file when the insert fails. Deleting
 * goes the other way, the row before the file. Reads and downloads get a signed address from
 * AttachmentStorage, and failures of reads and writes carry a "Failed to ..." prefix.
 */
#include "data/attachments/attachment_repository.h"

#include "data/attachments/attachment_files.h"
#include "data/refused_write.h"
#include "data/repository_error.h"
#include "platform/backend/backend_client.h"
#include "platform/file_picker.h"

#include <QFile>
#include <QFileInfo>
#include <stdexcept>

namespace tavrin {

namespace {
using Json = nlohmann::ordered_json;
const QString kAttachments = QStringLiteral("bookmark_attachments");
} // namespace

QCoro::Task<std::optional<UploadedFile>> pickAttachmentFile(FilePicker *picker, AttachmentStorage storage) {
    // Offers only the picker's extension list, under the label "Файлы".
    FileTypeFilter filter{QStringLiteral("Файлы"), pickerExtensions()};
    const std::optional<PickedFile> picked = co_await picker->pickSingleFile(std::move(filter));
    if (!picked) {
        co_return std::nullopt;
    }
    // Refused by the size the dialog reported, before the file is opened.
    if (picked->size > kMaxAttachmentBytes) {
        throw AttachmentException(fileTooLargeMessage(picked->size));
    }
    QFile file(picked->path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw AttachmentException(QStringLiteral("Не удалось прочитать файл"));
    }
    // The file may have grown since the dialog measured it: never read past the limit.
    QByteArray bytes = file.read(kMaxAttachmentBytes + 1);
    const bool failed = file.error() != QFileDevice::NoError;
    file.close();
    if (failed) {
        throw AttachmentException(QStringLiteral("Не удалось прочитать файл"));
    }
    // With the 26,214,400-byte limit at most 26,214,401 bytes are read, and getting that many
    // proves the file now exceeds the limit.
    if (bytes.size() > kMaxAttachmentBytes) {
        // The message reports the file's current size on disk, not the count of bytes read.
        throw AttachmentException(fileTooLargeMessage(QFileInfo(picked->path).size()));
    }
    // The MIME type comes from the file name, not from its content.
    const QString mime = mimeTypeForFileName(picked->name);
    UploadedFile uploaded = co_await storage.uploadAttachmentFile(std::move(bytes), mime, picked->name);
    co_return uploaded;
}

AttachmentRepository::AttachmentRepository(BackendClient &backend, AttachmentStorage storage)
    : m_backend(backend)
    , m_storage(std::move(storage)) {}

QCoro::Task<std::vector<Attachment>> AttachmentRepository::fetchAttachments(std::string cardId) const {
    try {
        RestBuilder request = m_backend.from(kAttachments);
        request.select(QStringLiteral("*"))
            .eq(QStringLiteral("bookmark_id"), QString::fromStdString(cardId))
            .order(QStringLiteral("created_at"), rest::Direction::Ascending, rest::Nulls::Last);
        const Json rows = co_await request.execute();
        // An answer that is not a list fails the read instead of passing as no attachments.
        if (!rows.is_array()) {
            throw std::runtime_error("the attachments read did not answer with a list");
        }
        std::vector<Attachment> attachments;
        attachments.reserve(rows.size());
        for (const Json &row : rows) {
            attachments.push_back(attachmentFromJson(row));
        }
        co_return attachments;
    } catch (...) {
        // Every failure in the block, a malformed row included, goes to rethrowWithPrefix with
        // this prefix.
        rethrowWithPrefix("Failed to fetch attachments: ");
    }
}

QCoro::Task<std::optional<Attachment>> AttachmentRepository::pickAndAddAttachment(std::string cardId,
                                                                                  FilePicker *picker) const {
    const std::optional<UploadedFile> uploaded = co_await pickAttachmentFile(picker, m_storage);
    if (!uploaded) {
        co_return std::nullopt;
    }
    Attachment attachment = co_await addUploadedAttachment(std::move(cardId), *uploaded);
    co_return attachment;
}

QCoro::Task<Attachment> AttachmentRepository::saveConvertedAttachment(std::string cardId, QByteArray bytes,
                                                                      QString mime, QString name) const {
    const UploadedFile uploaded = co_await m_storage.uploadAttachmentFile(std::move(bytes), mime, name);
    Attachment attachment = co_await addUploadedAttachment(std::move(cardId), uploaded);
    co_return attachment;
}

QCoro::Task<Attachment> AttachmentRepository::addUploadedAttachment(std::string cardId,
                                                                    UploadedFile file) const {
    // Keeps the failure's text past the catch block, where the cleanup below runs.
    std::string failure;
    try {
        const auto &session = m_backend.auth().session();
        // Thrown inside the try, so even a lost session removes the file already uploaded.
        if (!session || session->user.id.isEmpty()) {
            throw std::runtime_error("Not signed in");
        }
        Json row = {{"bookmark_id", cardId}, {"user_id", session->user.id.toStdString()},
                    {"path", file.path},     {"name", file.name},
                    {"size", file.size},     {"mime", file.mime}};
        RestBuilder request = m_backend.from(kAttachments);
        request.insert(std::move(row)).select(QStringLiteral("*"));
        const Json inserted = co_await request.single();
        Attachment attachment = attachmentFromJson(inserted);
        co_return attachment;
    } catch (...) {
        failure = currentErrorText();
    }
    // Outside the handler: a coroutine may not wait inside one.
    co_await m_storage.removeStoredFile(file.path);
    // removeStoredFile swallows its own errors, so this error, carrying the insert's text, is the
    // one the caller sees.
    throw RepositoryError("Failed to save attachment: " + failure);
}

QCoro::Task<> AttachmentRepository::deleteAttachment(Attachment attachment) const {
    const std::string prefix = "Failed to delete attachment: ";
    RestBuilder request = m_backend.from(kAttachments);
    request.remove().eq(QStringLiteral("id"), QString::fromStdString(attachment.id));
    // The stored file goes only with its row: a refused delete leaves both.
    co_await writeNamedRow(std::move(request), attachment.id, prefix);
    // Any error escaping the file removal carries the same prefix as a failed row delete.
    try {
        co_await m_storage.removeStoredFile(attachment.path);
    } catch (...) {
        rethrowWithPrefix(prefix);
    }
}

QCoro::Task<QUrl> AttachmentRepository::signedUrlForAttachment(std::string path) const {
    const QUrl url = co_await m_storage.attachmentSignedUrl(std::move(path));
    co_return url;
}

QCoro::Task<QByteArray> AttachmentRepository::downloadAttachment(std::string path, DownloadLimits limits,
                                                                 QPointer<QObject> stopWith) const {
    // A fresh signed address is made for each download, so an address that has expired never
    // reaches the GET.
    const QUrl url = co_await m_storage.attachmentSignedUrl(std::move(path));
    const DownloadResult result = co_await downloadSignedUrl(url, limits, stopWith);
    // A non-200 answer, such as a 404 or an unfollowed redirect, has no body and fails here with
    // its status.
    if (result.status != 200) {
        throw std::runtime_error("Не удалось скачать файл: HTTP " + std::to_string(result.status));
    }
    QByteArray body = result.body;
    co_return body;
}

} // namespace tavrin
