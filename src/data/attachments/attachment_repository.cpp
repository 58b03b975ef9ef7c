#include "data/attachments/attachment_repository.h"

#include "data/repository_error.h"
#include "platform/backend/backend_client.h"

#include <stdexcept>

namespace tavrin {

namespace {
using Json = nlohmann::ordered_json;
const QString kAttachments = QStringLiteral("bookmark_attachments");
} // namespace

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
        rethrowWithPrefix("Failed to fetch attachments: ");
    }
}

QCoro::Task<> AttachmentRepository::deleteAttachment(Attachment attachment) const {
    try {
        RestBuilder request = m_backend.from(kAttachments);
        request.remove().eq(QStringLiteral("id"), QString::fromStdString(attachment.id));
        co_await request.execute();
        co_await m_storage.removeStoredFile(attachment.path);
    } catch (...) {
        rethrowWithPrefix("Failed to delete attachment: ");
    }
}

} // namespace tavrin
