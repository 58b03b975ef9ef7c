/*
 * Provides a thumbnail item that watches one of two providers, chosen by the thumbnail kind, for
 * the attachment at path. For pictures, take copies the loaded signed URL into imageUrl. For PDFs,
 * take schedules a polish, and updatePolish renders the first page at the item's size times the
 * device pixel ratio, which paint then centres. Changing path or kind resets both watches and
 * subscribes again; ready tracks whether a URL or a page image is available.
 */
#include "content/core/attachment_thumbnail_source.h"

#include "content/core/pdf_page_item.h"
#include "data/data_providers.h"
#include "platform/state/provider_scope.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfDocument>
#include <QQuickWindow>

namespace tavrin {

QImage renderPdfThumbnail(const QByteArray &bytes, QSize size) {
    QBuffer buffer;
    buffer.setData(bytes);
    // Empty bytes give a null image without any attempt to load.
    if (bytes.isEmpty() || !buffer.open(QIODevice::ReadOnly)) {
        return {};
    }
    QPdfDocument document;
    document.load(&buffer);
    if (document.status() != QPdfDocument::Status::Ready) {
        return {};
    }
    return renderPdfPage(document, 0, size);
}

AttachmentThumbnailSource::AttachmentThumbnailSource(QQuickItem *parent)
    : QQuickPaintedItem(parent) {}

AttachmentThumbnailSource::~AttachmentThumbnailSource() = default;

void AttachmentThumbnailSource::setPath(const QString &path) {
    if (path == m_path) {
        return;
    }
    m_path = path;
    emit pathChanged();
    refresh();
}

void AttachmentThumbnailSource::setThumbnail(const QString &thumbnail) {
    if (thumbnail == m_thumbnail) {
        return;
    }
    m_thumbnail = thumbnail;
    // Emits pathChanged, the notify signal that both properties declare.
    emit pathChanged();
    refresh();
}

void AttachmentThumbnailSource::refresh() {
    // Both watches are dropped first, so after a change of kind the old provider no longer feeds
    // take.
    m_url.reset();
    m_bytes.reset();
    ProviderScope *scope = ProviderScope::current();
    DataProviders *data = scope ? scope->get<DataProviders>() : nullptr;
    if (data && !m_path.isEmpty()) {
        if (m_thumbnail == u"image") {
            m_url.watch(data->thumbnailUrl(m_path), this, &AttachmentThumbnailSource::take);
        } else if (m_thumbnail == u"pdf") {
            m_bytes.watch(data->thumbnailBytes(m_path), this, &AttachmentThumbnailSource::take);
        }
    }
    // Called once directly, so an already loaded value, or the absence of any provider, shows at
    // once.
    take();
}

void AttachmentThumbnailSource::take() {
    const bool before = m_ready;
    const QUrl url = m_imageUrl;
    m_imageUrl = QUrl();
    if (m_url && m_url->peek().hasValue() && !m_url->peek().isLoading()) {
        m_imageUrl = m_url->peek().value();
    }
    if (m_bytes) {
        // Rendering waits for the polish pass, where the item's current size and window are known.
        polish();
    } else {
        m_page = QImage();
        m_ready = !m_imageUrl.isEmpty();
    }
    if (before != m_ready || url != m_imageUrl) {
        emit readyChanged();
    }
}

void AttachmentThumbnailSource::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) {
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    // Renders again only on a real size change, because the page is drawn at the item's pixel
    // size.
    if (m_bytes && newGeometry.size() != oldGeometry.size()) {
        polish();
    }
}

void AttachmentThumbnailSource::updatePolish() {
    const bool before = m_ready;
    m_page = QImage();
    if (m_bytes && m_bytes->peek().hasValue() && !m_bytes->peek().isLoading()) {
        // Example: a 100x140 item on a window with ratio 2.0 renders fitted into 200x280 pixels,
        // tagged with ratio 2, so paint draws it at 100x140 logical.
        const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
        m_page = renderPdfThumbnail(m_bytes->peek().value(), (size() * ratio).toSize());
        m_page.setDevicePixelRatio(ratio);
    }
    m_ready = !m_page.isNull();
    if (before != m_ready) {
        emit readyChanged();
    }
    update();
}

void AttachmentThumbnailSource::paint(QPainter *painter) {
    if (m_page.isNull()) {
        return;
    }
    const QSizeF logical = m_page.deviceIndependentSize();
    // Centres the page's logical size in the item, so a fitted page narrower than the item leaves
    // equal side margins.
    painter->drawImage(
        QRectF(QPointF((width() - logical.width()) / 2, (height() - logical.height()) / 2), logical), m_page);
}

} // namespace tavrin
