#pragma once

// The games hub's layout rule: a grid of the three tiles in a wide window, a carousel of
// fixed-width tiles in a narrow one.

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace tavrin::games {

class GamesHub : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int carouselTileWidth READ carouselTileWidth CONSTANT)

public:
    using QObject::QObject;

    Q_INVOKABLE static bool usesGrid(qreal windowWidth) noexcept { return windowWidth >= 600; }
    static int carouselTileWidth() noexcept { return 300; }
};

} // namespace tavrin::games
