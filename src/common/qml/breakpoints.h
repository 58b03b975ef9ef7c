#pragma once

// The window-size breakpoints the layouts follow.

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace tavrin {

class Breakpoints : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // Above 800 the shell shows the side panel, at 800 or less the bottom bar.
    Q_INVOKABLE static bool usesSidePanel(qreal windowWidth) noexcept { return windowWidth > 800; }
    // Above 600 editors and panels open as dialogs, at 600 or less as bottom sheets.
    Q_INVOKABLE static bool usesDialog(qreal windowWidth) noexcept { return windowWidth > 600; }
    // Grid columns: 2 below 600, 3 below 900, 4 from 900.
    Q_INVOKABLE static int gridColumns(qreal width) noexcept {
        return width < 600 ? 2 : (width < 900 ? 3 : 4);
    }
};

} // namespace tavrin
