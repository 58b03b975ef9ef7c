/*
 * Brings a window to the user by un-minimising, showing, raising and activating it, or does the
 * same for the first top-level Qt Quick window that has no transient parent.
 */
#include "app/window_front.h"

#include <QGuiApplication>
#include <QQuickWindow>

namespace tavrin {

void bringToFront(QWindow &window) {
    const Qt::WindowStates states = window.windowStates();
    if (states.testFlag(Qt::WindowMinimized)) {
        window.setWindowStates(states & ~Qt::WindowMinimized);
    }
    if (!window.isVisible()) {
        window.show();
    }
    window.raise();
    window.requestActivate();
}

void bringMainWindowToFront() {
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        // Windows that have a transient parent, such as dialogs, are skipped.
        if (qobject_cast<QQuickWindow *>(window) != nullptr && window->transientParent() == nullptr) {
            bringToFront(*window);
            return;
        }
    }
}

} // namespace tavrin
