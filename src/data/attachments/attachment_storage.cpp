#include "data/attachments/attachment_storage.h"

#include "platform/backend/backend_client.h"
#include "platform/backend/storage_client.h"

namespace tavrin {

AttachmentStorage::AttachmentStorage(BackendClient &backend)
    : m_backend(backend) {}

QCoro::Task<> AttachmentStorage::removeStoredFile(std::string path) const {
    // Built before the co_await: g++ 12 fails on a braced list inside the awaited expression.
    QStringList paths;
    paths.append(QString::fromStdString(path));
    try {
        co_await m_backend.storage().remove(QString::fromLatin1(kAttachmentBucket), std::move(paths));
    } catch (...) {
        // A leftover file costs space, not data; the attachment's row is gone already.
    }
}

} // namespace tavrin
