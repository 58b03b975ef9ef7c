#pragma once

// Data access for table `bookmark_attachments` with its files: a card's attachments, adding one
// (picked from disk or made by a conversion), signed addresses and downloads, and the removal of
// one (row first, then its file). Stateless, so every user makes its own.

#include "data/attachments/attachment_download.h"
#include "data/attachments/attachment_storage.h"
#include "models/attachment.h"

#include <QCoro/QCoroTask>
#include <optional>
#include <string>
#include <vector>

namespace tavrin {

class BackendClient;
class FilePicker;

// Asks the user for one file of the picker's extensions and uploads it; none when cancelled. The
// size is judged on disk before a byte is read: a file over the limit is refused at once.
// Throws AttachmentException for a file too large or unreadable, else the upload's error.
QCoro::Task<std::optional<UploadedFile>> pickAttachmentFile(FilePicker *picker, AttachmentStorage storage);

class AttachmentRepository {
public:
    AttachmentRepository(BackendClient &backend, AttachmentStorage storage);

    // Oldest first.
    QCoro::Task<std::vector<Attachment>> fetchAttachments(std::string cardId) const;
    // None when the user cancels. Picking and upload failures come through unchanged; a failed
    // row insert removes the uploaded file and throws "Failed to save attachment: ...".
    QCoro::Task<std::optional<Attachment>> pickAndAddAttachment(std::string cardId, FilePicker *picker) const;
    // Bytes already in hand (a converted file): uploaded and stored as above.
    QCoro::Task<Attachment> saveConvertedAttachment(std::string cardId, QByteArray bytes, QString mime,
                                                    QString name) const;
    // The row of an uploaded file; when the insert fails the file is removed first.
    QCoro::Task<Attachment> addUploadedAttachment(std::string cardId, UploadedFile file) const;
    // Deletes the row and then, without failing on it, the stored file. A failed row delete
    // leaves the file alone.
    QCoro::Task<> deleteAttachment(Attachment attachment) const;
    // Valid for an hour.
    QCoro::Task<QUrl> signedUrlForAttachment(std::string path) const;
    // The file's bytes; a status other than 200 throws "Не удалось скачать файл: HTTP <status>".
    QCoro::Task<QByteArray> downloadAttachment(std::string path, DownloadLimits limits = {},
                                               QPointer<QObject> stopWith = {}) const;

private:
    BackendClient &m_backend;
    AttachmentStorage m_storage;
};

} // namespace tavrin
