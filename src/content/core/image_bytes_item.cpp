/*
 * Paints the held image scaled to fit the item, aspect kept and centred; setImage() schedules a
 * repaint.
 */
#include "content/core/image_bytes_item.h"

#include <QPainter>

namespace tavrin {

ImageBytesItem::ImageBytesItem(QQuickItem *parent)
    : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

void ImageBytesItem::setImage(const QImage &image) {
    m_image = image;
    emit imageChanged();
    update();
}

void ImageBytesItem::paint(QPainter *painter) {
    if (m_image.isNull()) {
        return;
    }
    // A 400×200 image in a 300×300 item fits to 300×150, drawn at y offset 75.
    const QSizeF fitted = QSizeF(m_image.size()).scaled(size(), Qt::KeepAspectRatio);
    const QRectF target(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(target, m_image);
}

} // namespace tavrin
