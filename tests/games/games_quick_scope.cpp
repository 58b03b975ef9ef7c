/*
 * Sets up only what the game pages need, in the order their dependencies demand. Preferences in a
 * temporary folder come first, then the wallpaper colours, then the theme mode, accent, theme
 * controller and game records, each handed to the provider scope and each built on the same
 * preferences.
 */
#include "games_quick_scope.h"

#include "app/theme/theme_controller.h"
#include "games/core/game_records.h"

#include <QQmlEngine>

namespace tavrin::test {

GamesQuickScope::GamesQuickScope()
    : m_preferences(std::make_unique<Preferences>(m_dir.filePath(QStringLiteral("prefs.ini"))))
    , m_wallpaper(makePlatformWallpaperColors()) {
    m_themeMode = m_scope.provide(new ThemeModeNotifier(*m_preferences));
    // qEnvironmentVariableIntValue gives 0 when the variable is unset or not a number, so only
    // exactly 1 selects dark.
    if (qEnvironmentVariableIntValue("TAVRIN_DARK") == 1) {
        m_themeMode->setThemeMode(ThemeModeNotifier::Dark);
    } else {
        m_themeMode->setThemeMode(ThemeModeNotifier::Light);
    }
    auto *accent = m_scope.provide(new AccentIndexNotifier(*m_preferences));
    m_scope.provide(new ThemeController(*m_themeMode, *accent, *m_wallpaper, [] { return false; }));
    m_scope.provide(new games::GameRecords(*m_preferences));
}

void GamesQuickScope::prepareEngine(QQmlEngine &engine) {
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
}

} // namespace tavrin::test
