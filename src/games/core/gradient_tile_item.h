#pragma once

// A rounded rectangle filled with a gradient from its top-left to its bottom-right corner (Qt
// Quick's own gradients run only along one axis).

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace tavrin::games {

class GradientTileItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor startColor MEMBER m_start NOTIFY lookChanged)
    Q_PROPERTY(QColor endColor MEMBER m_end NOTIFY lookChanged)
    Q_PROPERTY(double radius MEMBER m_radius NOTIFY lookChanged)

public:
    explicit GradientTileItem(QQuickItem *parent = nullptr);

    void paint(QPainter *painter) override;

signals:
    void lookChanged();

private:
    QColor m_start;
    QColor m_end;
    double m_radius = 0;
};

} // namespace tavrin::games
