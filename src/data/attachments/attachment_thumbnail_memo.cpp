/*
 * Backs the thumbnail memos: one provider signs a path and another downloads through it. Both
 * swallow every failure, giving an empty address or empty bytes instead.
 */
#include "data/attachments/attachment_thumbnail_memo.h"

#include "data/attachments/attachment_download.h"
#include "data/attachments/attachment_storage.h"

#include <QPointer>

namespace tavrin {

namespace {

QCoro::Task<QUrl> signedUrlOf(BackendClient *backend, std::string path) {
    try {
        const AttachmentStorage storage(*backend);
        const QUrl url = co_await storage.attachmentSignedUrl(std::move(path));
        co_return url;
    } catch (...) {
    }
    co_return QUrl();
}

// Held as a QPointer, so when the address provider is gone the bytes are simply empty.
QCoro::Task<QByteArray> bytesOf(QPointer<ThumbnailUrlProvider> urlProvider) {
    try {
        if (!urlProvider) {
            co_return QByteArray();
        }
        const QUrl url = co_await urlProvider->future();
        // An empty address from signedUrlOf means signing failed, so no download is tried.
        if (url.isEmpty()) {
            co_return QByteArray();
        }
        // Thumbnails are only made of files up to 5 MiB.
        const DownloadResult result =
            co_await downloadSignedUrl(url, DownloadLimits{std::chrono::minutes(1), qint64(6) * 1024 * 1024});
        if (result.status == 200) {
            co_return result.body;
        }
    } catch (...) {
    }
    co_return QByteArray();
}

} // namespace

ThumbnailUrlProvider::ThumbnailUrlProvider(BackendClient &backend, QString path, QObject *parent)
    : FutureProvider<QUrl>(
          [backend = &backend, path = path.toStdString()] { return signedUrlOf(backend, path); },
          Lifetime::KeepAlive, parent) {}

// Reuses the address provider's future rather than signing the path again.
ThumbnailBytesProvider::ThumbnailBytesProvider(ThumbnailUrlProvider &url, QObject *parent)
    : FutureProvider<QByteArray>([url = QPointer<ThumbnailUrlProvider>(&url)] { return bytesOf(url); },
                                 Lifetime::KeepAlive, parent) {}

} // namespace tavrin
