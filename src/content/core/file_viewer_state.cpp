/*
 * Drives the attachment viewer's download. start() resets the state to Loading and calls load()
 * with a new generation number. load() fetches a signed address, downloads the bytes and, for an
 * image, decodes them. After each await, the QPointer and the generation are checked, so a result
 * is dropped if the object is gone or another attachment was set. start() runs only after
 * componentComplete(), so properties set while QML builds the object start one download, not
 * several.
 */
#include "content/core/file_viewer_state.h"

#include "common/offline_rich_text.h"
#include "content/core/attachment_rows.h"
#include "content/core/plain_text.h"
#include "data/attachments/attachment_files.h"
#include "data/attachments/attachment_repository.h"
#include "data/repository_error.h"
#include "platform/backend/backend_client.h"
#include "platform/state/provider_scope.h"
#include "services/conversion/image_conversion.h"

namespace tavrin {

namespace {} // namespace

FileViewerState::FileViewerState(QObject *parent)
    : QObject(parent) {
    // With no provider scope m_backend stays null, and load() reports a failure.
    if (ProviderScope *scope = ProviderScope::current()) {
        m_backend = scope->get<BackendClient>();
    }
}

void FileViewerState::setAttachment(const QVariantMap &attachment) {
    if (attachment == m_attachment) {
        return;
    }
    m_attachment = attachment;
    emit attachmentChanged();
    if (m_complete) {
        start();
    }
}

void FileViewerState::componentComplete() {
    m_complete = true;
    start();
}

QString FileViewerState::name() const {
    return m_attachment.value(QStringLiteral("name")).toString();
}

FileViewerState::Kind FileViewerState::kind() const {
    return Kind(int(fileKindOf(attachmentFromRow(m_attachment))));
}

QString FileViewerState::markdownHtml() const {
    return kind() == Markdown ? offlineMarkdownHtml(decodeUtf8Lossy(m_bytes)) : QString();
}

void FileViewerState::start() {
    m_bytes.clear();
    m_image = QImage();
    m_errorText.clear();
    m_status = Loading;
    emit statusChanged();
    // The incremented generation marks this load as the current one; an older load still in flight
    // sees a mismatch and returns.
    load(++m_generation);
}

QCoro::Task<> FileViewerState::load(quint64 generation) {
    QPointer<FileViewerState> self(this);
    if (!m_backend || m_attachment.isEmpty()) {
        m_status = Failed;
        m_errorText = QStringLiteral("Не удалось загрузить файл: нет файла");
        emit statusChanged();
        co_return;
    }
    const std::string path = m_attachment.value(QStringLiteral("path")).toString().toStdString();
    const AttachmentStorage storage(*m_backend);
    std::optional<QByteArray> bytes;
    QString failure;
    try {
        const QUrl url = co_await storage.attachmentSignedUrl(path);
        // Closed (or given another file) while the address was fetched: nothing is downloaded,
        // and nothing of this object is read any more.
        if (!self || generation != m_generation) {
            co_return;
        }
        const DownloadResult result =
            co_await downloadSignedUrl(url, DownloadLimits{m_deadline}, self.data());
        // Any status other than 200 becomes an exception, so the catch-all below turns it into the
        // error text.
        if (result.status != 200) {
            throw std::runtime_error("HTTP " + std::to_string(result.status));
        }
        bytes = result.body;
    } catch (const DownloadCancelled &) {
        // A cancelled download returns without touching the state, which stays Loading.
        co_return;
    } catch (...) {
        failure = QString::fromStdString(currentErrorText());
    }
    if (!self || generation != m_generation) {
        co_return;
    }
    if (bytes) {
        m_bytes = std::move(*bytes);
        if (kind() == Image) {
            m_image = decodeImage(m_bytes);
            if (m_image.isNull()) {
                failure = QStringLiteral("изображение не читается");
            }
        }
    }
    if (failure.isEmpty()) {
        m_status = Ready;
    } else {
        m_status = Failed;
        m_errorText = QStringLiteral("Не удалось загрузить файл: ") + failure;
        // A failed image decode also clears the downloaded bytes, so bytes reads empty whenever
        // status is Failed.
        m_bytes.clear();
    }
    emit statusChanged();
}

} // namespace tavrin
