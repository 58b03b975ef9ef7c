/*
 * Paints a SnakeState's game on a grid of kSize × kSize cells stretched to the item's width and
 * height. It repaints when a colour changes and, through the connection kept in m_connection,
 * whenever the current state emits gameChanged.
 */
#include "games/core/snake_board_item.h"

#include "games/core/snake_state.h"

#include <QPainter>
#include <algorithm>

namespace tavrin::games {

SnakeBoardItem::SnakeBoardItem(QQuickItem *parent)
    : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    setOpaquePainting(true);
    connect(this, &SnakeBoardItem::colorsChanged, this, [this] { update(); });
}

void SnakeBoardItem::setState(SnakeState *state) {
    if (state == m_state) {
        return;
    }
    // The old state's connection is dropped before switching, so a previous state no longer
    // triggers repaints of this board.
    disconnect(m_connection);
    m_state = state;
    if (state) {
        m_connection = connect(state, &SnakeState::gameChanged, this, [this] { update(); });
    }
    emit stateChanged();
    update();
}

void SnakeBoardItem::paint(QPainter *painter) {
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillRect(QRectF(0, 0, width(), height()), m_surround);
    painter->setPen(Qt::NoPen);
    painter->setBrush(m_background);
    // The view draws the board's rounded border over this.
    painter->drawRoundedRect(QRectF(0, 0, width(), height()), 8, 8);
    if (!m_state) {
        return;
    }
    const SnakeGame &game = m_state->game();
    // Cells can be non-square on a non-square item. unit, the shorter side, scales the food radius
    // and the corner rounding so they stay round.
    const double cw = width() / SnakeGame::kSize;
    const double ch = height() / SnakeGame::kSize;
    const double unit = std::min(cw, ch);
    if (const auto food = game.food()) {
        painter->setBrush(QColor(0xFF, 0x52, 0x52));
        painter->drawEllipse(QPointF((food->x + 0.5) * cw, (food->y + 0.5) * ch), 0.35 * unit, 0.35 * unit);
    }
    const auto &body = game.body();
    painter->setBrush(m_body);
    // The body is walked from tail to head, and the brush switches for the last element (the
    // front), so the head is painted on top.
    for (auto it = body.rbegin(); it != body.rend(); ++it) {
        if (std::next(it) == body.rend()) {
            painter->setBrush(m_head);
        }
        // Each segment is inset one pixel on every side, leaving a two-pixel gap between
        // neighbours.
        painter->drawRoundedRect(QRectF(it->x * cw + 1, it->y * ch + 1, cw - 2, ch - 2), 0.2 * unit,
                                 0.2 * unit);
    }
}

} // namespace tavrin::games
