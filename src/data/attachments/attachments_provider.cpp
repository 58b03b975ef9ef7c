/*
 * Fetches a card's attachments for the provider family; the bound fetch builds a throwaway
 * repository on each run, since the repository holds no state of its own.
 */
#include "data/attachments/attachments_provider.h"

#include "data/attachments/attachment_repository.h"

namespace tavrin {

namespace {

QCoro::Task<std::vector<Attachment>> fetchAttachmentsOf(BackendClient *backend, std::string cardId) {
    const AttachmentRepository repository(*backend, AttachmentStorage(*backend));
    std::vector<Attachment> attachments = co_await repository.fetchAttachments(std::move(cardId));
    co_return attachments;
}

} // namespace

// The backend is captured by pointer and the card id as a standard string.
AttachmentsProvider::AttachmentsProvider(BackendClient &backend, QString cardId, QObject *parent)
    : FutureProvider<std::vector<Attachment>>(
          [backend = &backend, id = cardId.toStdString()] { return fetchAttachmentsOf(backend, id); },
          Lifetime::KeepAlive, parent) {}

} // namespace tavrin
