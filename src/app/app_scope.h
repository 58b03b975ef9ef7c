#pragma once

// The provider scope of the application: it makes and owns every process-wide object the
// views reach (preferences, appearance, snack bars) for as long as the application runs.

#include "common/relative_time.h"
#include "platform/state/provider_scope.h"

#include <memory>

namespace tavrin {

class Preferences;
class WallpaperColors;
class ThemeModeNotifier;
class AccentIndexNotifier;
class ThemeController;
class SnackBarController;
class Router;
class ShellState;

class AppScope : public ProviderScope {
    Q_OBJECT

public:
    struct Options {
        // The preference file; empty means the user's config folder.
        QString preferencesFile;
    };

    explicit AppScope(Options options, QObject *parent = nullptr);
    ~AppScope() override;

    Preferences &preferences() const { return *m_preferences; }
    ThemeModeNotifier &themeMode() const { return *m_themeMode; }
    AccentIndexNotifier &accentIndex() const { return *m_accentIndex; }
    ThemeController &theme() const { return *m_theme; }
    SnackBarController &snackBars() const { return *m_snackBars; }
    RelativeTime &relativeTime() { return m_relativeTime; }
    Router &router() const { return *m_router; }
    ShellState &shell() const { return *m_shell; }

private:
    std::unique_ptr<Preferences> m_preferences;
    std::unique_ptr<WallpaperColors> m_wallpaperColors;
    ThemeModeNotifier *m_themeMode = nullptr;
    AccentIndexNotifier *m_accentIndex = nullptr;
    ThemeController *m_theme = nullptr;
    SnackBarController *m_snackBars = nullptr;
    Router *m_router = nullptr;
    ShellState *m_shell = nullptr;
    RelativeTime m_relativeTime;
};

} // namespace tavrin
