/*
 * Renders one PDF page into an image on the GUI thread during polish, whenever the viewer, its
 * document, the page number or the item's size changes. The image is painted centred on white, and
 * rendered flips with whether an image exists.
 */
#include "content/core/pdf_page_item.h"

#include "content/core/pdf_viewer_state.h"

#include <QPainter>
#include <QPdfDocument>
#include <QQuickWindow>

namespace tavrin {

QImage renderPdfPage(QPdfDocument &document, int page, QSize size) {
    if (page < 0 || page >= document.pageCount() || size.isEmpty()) {
        return {};
    }
    const QSizeF points = document.pagePointSize(page);
    if (points.isEmpty()) {
        return {};
    }
    // Fits the page's points into the target while keeping its shape: 612 × 792 points into 300 ×
    // 300 gives 232 × 300. The 1 × 1 floor keeps a very thin page from asking for an empty render.
    const QSize fitted = points.scaled(QSizeF(size), Qt::KeepAspectRatio).toSize().expandedTo(QSize(1, 1));
    QImage image = document.render(page, fitted);
    return image;
}

PdfPageItem::PdfPageItem(QQuickItem *parent)
    : QQuickPaintedItem(parent) {
    setOpaquePainting(false);
}

void PdfPageItem::setViewer(PdfViewerState *viewer) {
    if (viewer == m_viewer) {
        return;
    }
    if (m_viewer) {
        // Drops only this item's connections to the old viewer, so its document changes no longer
        // re-render this item.
        disconnect(m_viewer, nullptr, this, nullptr);
    }
    m_viewer = viewer;
    if (m_viewer) {
        connect(m_viewer, &PdfViewerState::documentChanged, this, [this] { polish(); });
    }
    emit viewerChanged();
    polish();
}

void PdfPageItem::setPageNumber(int page) {
    if (page == m_pageNumber) {
        return;
    }
    m_pageNumber = page;
    emit pageNumberChanged();
    polish();
}

void PdfPageItem::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) {
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) {
        polish();
    }
}

void PdfPageItem::updatePolish() {
    const bool before = rendered();
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    // The target is in device pixels: a 400 × 300 item at ratio 2 renders 800 × 600. The ratio set
    // on the image brings it back to 400 × 300 logical pixels in paint().
    const QSize target = (size() * ratio).toSize();
    QPdfDocument *document = m_viewer ? m_viewer->document() : nullptr;
    if (document && document->status() == QPdfDocument::Status::Ready && m_pageNumber >= 1) {
        m_image = renderPdfPage(*document, m_pageNumber - 1, target);
        m_image.setDevicePixelRatio(ratio);
    } else {
        m_image = QImage();
    }
    if (before != rendered()) {
        emit renderedChanged();
    }
    update();
}

void PdfPageItem::paint(QPainter *painter) {
    if (m_image.isNull()) {
        return;
    }
    const QSizeF logical = m_image.deviceIndependentSize();
    const QRectF page(QPointF((width() - logical.width()) / 2, (height() - logical.height()) / 2), logical);
    // Pages without a fill of their own are paper-white, whatever the theme behind them.
    painter->fillRect(page, Qt::white);
    painter->drawImage(page, m_image);
}

} // namespace tavrin
