/*
 * Wraps the backend's storage client for the attachment bucket. Uploads need a signed-in user,
 * whose id starts the object path. Signed addresses and removals take the path that an upload
 * returned.
 */
#include "data/attachments/attachment_storage.h"

#include "data/attachments/attachment_files.h"
#include "platform/backend/backend_client.h"
#include "platform/backend/storage_client.h"

namespace tavrin {

AttachmentStorage::AttachmentStorage(BackendClient &backend)
    : m_backend(backend) {}

QCoro::Task<UploadedFile> AttachmentStorage::uploadAttachmentFile(QByteArray bytes, QString mime,
                                                                  QString name) const {
    const auto &session = m_backend.auth().session();
    // Checked before any bytes leave, so no object is made without an owner in its path.
    if (!session || session->user.id.isEmpty()) {
        throw AttachmentException(QStringLiteral("Требуется вход в аккаунт"));
    }
    const QString path = attachmentStoragePath(session->user.id, name);
    // Taken before the bytes are moved into the upload.
    const qint64 size = bytes.size();
    co_await m_backend.storage().upload(QString::fromLatin1(kAttachmentBucket), path, std::move(bytes), mime,
                                        kAttachmentCacheSeconds, false);
    // path is what the row stores and what signing and removal take later.
    co_return UploadedFile{path.toStdString(), name.toStdString(), size, mime.toStdString()};
}

QCoro::Task<QUrl> AttachmentStorage::attachmentSignedUrl(std::string path) const {
    const QUrl url = co_await m_backend.storage().createSignedUrl(
        QString::fromLatin1(kAttachmentBucket), QString::fromStdString(path), kAttachmentSignedUrlSeconds);
    co_return url;
}

QCoro::Task<> AttachmentStorage::removeStoredFile(std::string path) const {
    // Built before the co_await: g++ 12 fails on a braced list inside the awaited expression.
    QStringList paths;
    paths.append(QString::fromStdString(path));
    try {
        // A one-element list, since the storage client removes by a list of paths.
        co_await m_backend.storage().remove(QString::fromLatin1(kAttachmentBucket), std::move(paths));
    } catch (...) {
        // A leftover file costs space, not data; the attachment's row is gone already.
    }
}

} // namespace tavrin
