#pragma once

// Data access for table `bookmark_attachments`: a card's attachments and the removal of one
// (row first, then its file). Stateless, so every user makes its own. Uploads belong to the
// attachment feature.

#include "data/attachments/attachment_storage.h"
#include "models/attachment.h"

#include <QCoro/QCoroTask>
#include <string>
#include <vector>

namespace tavrin {

class BackendClient;

class AttachmentRepository {
public:
    AttachmentRepository(BackendClient &backend, AttachmentStorage storage);

    // Oldest first.
    QCoro::Task<std::vector<Attachment>> fetchAttachments(std::string cardId) const;
    // Deletes the row and then, without failing on it, the stored file. A failed row delete
    // leaves the file alone.
    QCoro::Task<> deleteAttachment(Attachment attachment) const;

private:
    BackendClient &m_backend;
    AttachmentStorage m_storage;
};

} // namespace tavrin
