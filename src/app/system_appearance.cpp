/*
 * Derives the dark preference from the platform palette's window colour. Through an event filter
 * owned by the theme, it calls the theme's systemAppearanceChanged whenever the application
 * palette changes.
 */
#include "app/system_appearance.h"

#include "app/theme/theme_controller.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

namespace tavrin {

namespace {

class PaletteWatcher final : public QObject {
public:
    explicit PaletteWatcher(ThemeController *theme)
        : QObject(theme)
        , m_theme(theme) {
        qGuiApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == qGuiApp && event->type() == QEvent::ApplicationPaletteChange) {
            m_theme->systemAppearanceChanged();
        }
        // Returns false so the palette event still reaches the application.
        return false;
    }

private:
    ThemeController *m_theme;
};

} // namespace

bool systemPrefersDark() {
    if (!qGuiApp) {
        return false;
    }
    const QColor window = QGuiApplication::palette().color(QPalette::Window);
    // Lightness runs from 0 to 255; a window colour below the middle counts as dark.
    return window.lightness() < 128;
}

void watchSystemAppearance(ThemeController *theme) {
    if (qGuiApp) {
        new PaletteWatcher(theme); // owned by the theme
    }
}

} // namespace tavrin
