#pragma once

// A scope for the games' views without the rest of the application: preferences in a folder of
// the run, the theme (light unless asked) and the games' records, as the application scope makes
// them. The Qt Quick tests and the games benchmark load the game pages on it.

#include "app/theme/theme_notifiers.h"
#include "platform/preferences.h"
#include "platform/state/provider_scope.h"
#include "platform/wallpaper_colors.h"

#include <QTemporaryDir>
#include <memory>

class QQmlEngine;

namespace tavrin::test {

class GamesQuickScope {
public:
    GamesQuickScope();

    GamesQuickScope(const GamesQuickScope &) = delete;
    GamesQuickScope &operator=(const GamesQuickScope &) = delete;

    Preferences &preferences() { return *m_preferences; }
    ThemeModeNotifier &themeMode() { return *m_themeMode; }

    // The static modules' import path, as the application sets it.
    static void prepareEngine(QQmlEngine &engine);

private:
    QTemporaryDir m_dir;
    std::unique_ptr<Preferences> m_preferences;
    std::unique_ptr<WallpaperColors> m_wallpaper;
    // Last: its children (the notifiers) go before the preferences they refer to.
    ProviderScope m_scope;
    ThemeModeNotifier *m_themeMode = nullptr;
};

} // namespace tavrin::test
