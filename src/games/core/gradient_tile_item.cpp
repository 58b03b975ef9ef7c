/*
 * Paints its whole rectangle as a rounded rectangle with no outline, filled along the diagonal
 * from startColor to endColor.
 */
#include "games/core/gradient_tile_item.h"

#include <QLinearGradient>
#include <QPainter>

namespace tavrin::games {

GradientTileItem::GradientTileItem(QQuickItem *parent)
    : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    // The MEMBER properties only store their values and emit lookChanged. This connection is what
    // repaints the item after a change.
    connect(this, &GradientTileItem::lookChanged, this, [this] { update(); });
}

void GradientTileItem::paint(QPainter *painter) {
    const QRectF rect(0, 0, width(), height());
    QLinearGradient gradient(rect.topLeft(), rect.bottomRight());
    gradient.setColorAt(0, m_start);
    gradient.setColorAt(1, m_end);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(gradient);
    painter->drawRoundedRect(rect, m_radius, m_radius);
}

} // namespace tavrin::games
