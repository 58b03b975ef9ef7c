#pragma once

// Paints the snake's board: the background, the food and the body with the head drawn last.

#include "games/core/snake_state.h"

#include <QColor>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace tavrin::games {

class SnakeBoardItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tavrin::games::SnakeState *state READ state WRITE setState NOTIFY stateChanged)
    Q_PROPERTY(QColor backgroundColor MEMBER m_background NOTIFY colorsChanged)
    // The page behind the board's rounded corners: painting it makes the board opaque, which
    // spares the renderer blending the whole board in every frame.
    Q_PROPERTY(QColor surroundColor MEMBER m_surround NOTIFY colorsChanged)
    Q_PROPERTY(QColor headColor MEMBER m_head NOTIFY colorsChanged)
    Q_PROPERTY(QColor bodyColor MEMBER m_body NOTIFY colorsChanged)

public:
    explicit SnakeBoardItem(QQuickItem *parent = nullptr);

    SnakeState *state() const { return m_state; }
    void setState(SnakeState *state);

    void paint(QPainter *painter) override;

signals:
    void stateChanged();
    void colorsChanged();

private:
    QPointer<SnakeState> m_state;
    QMetaObject::Connection m_connection;
    QColor m_background;
    QColor m_surround;
    QColor m_head;
    QColor m_body;
};

} // namespace tavrin::games
