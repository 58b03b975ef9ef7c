#pragma once

// One page of a PDF drawn into the item, fitted and centred. The page is rendered on the GUI
// thread when the item's size or page changes (the PDF engine is not to be shared with the render
// thread), and painted from that picture.

#include "content/core/pdf_viewer_state.h"

#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

class QPdfDocument;

namespace tavrin {

// Renders `page` (0-based) of `document` fitted into `size` device pixels; null on failure.
QImage renderPdfPage(QPdfDocument &document, int page, QSize size);

class PdfPageItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tavrin::PdfViewerState *viewer READ viewer WRITE setViewer NOTIFY viewerChanged)
    // 1-based.
    Q_PROPERTY(int pageNumber READ pageNumber WRITE setPageNumber NOTIFY pageNumberChanged)
    Q_PROPERTY(bool rendered READ rendered NOTIFY renderedChanged)

public:
    explicit PdfPageItem(QQuickItem *parent = nullptr);

    PdfViewerState *viewer() const { return m_viewer; }
    void setViewer(PdfViewerState *viewer);
    int pageNumber() const noexcept { return m_pageNumber; }
    void setPageNumber(int page);
    bool rendered() const { return !m_image.isNull(); }

    void paint(QPainter *painter) override;

signals:
    void viewerChanged();
    void pageNumberChanged();
    void renderedChanged();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void updatePolish() override;

private:
    QPointer<PdfViewerState> m_viewer;
    int m_pageNumber = 0;
    QImage m_image;
};

} // namespace tavrin
