/*
 * Decides whether an attachment opens in the app's viewer, going by whether its file kind is
 * supported. Any other attachment opens outside through a signed URL taken from the repository.
 */
#include "content/core/attachment_opening.h"

#include "content/core/external_links.h"
#include "data/attachments/attachment_files.h"
#include "data/attachments/attachment_repository.h"

#include <QUrl>

namespace tavrin {

AttachmentOpening attachmentOpeningOf(const Attachment &attachment) {
    return fileKindOf(attachment) != FileKind::Unsupported ? AttachmentOpening::InApp
                                                           : AttachmentOpening::Outside;
}

QCoro::Task<> openAttachmentOutside(BackendClient &backend, std::string path) {
    const AttachmentRepository repository(backend, AttachmentStorage(backend));
    // Signing may throw; then nothing is launched and the error reaches the caller.
    const QUrl url = co_await repository.signedUrlForAttachment(path);
    const QString text = url.toString(QUrl::FullyEncoded);
    // The application's own signed address, so not limited to web links; tests record it.
    const UrlOpener opener = contentUrlOpener();
    co_await launchExternalUrl(text, opener);
}

} // namespace tavrin
