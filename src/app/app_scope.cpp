#include "app/app_scope.h"

#include "app/router/router.h"
#include "app/shell/shell_state.h"
#include "app/system_appearance.h"
#include "app/theme/theme_controller.h"
#include "app/theme/theme_notifiers.h"
#include "common/qml/snack_bar_controller.h"
#include "platform/preferences.h"
#include "platform/wallpaper_colors.h"

namespace tavrin {

AppScope::AppScope(Options options, QObject *parent)
    : ProviderScope(parent)
    , m_preferences(options.preferencesFile.isEmpty()
                        ? std::make_unique<Preferences>()
                        : std::make_unique<Preferences>(options.preferencesFile))
    , m_wallpaperColors(makePlatformWallpaperColors()) {
    m_themeMode = provide(new ThemeModeNotifier(*m_preferences));
    m_accentIndex = provide(new AccentIndexNotifier(*m_preferences));
    m_theme =
        provide(new ThemeController(*m_themeMode, *m_accentIndex, *m_wallpaperColors, systemPrefersDark));
    watchSystemAppearance(m_theme);
    m_snackBars = provide(new SnackBarController);
    // Nobody is signed in until the backend client says otherwise.
    m_router = provide(new Router([] { return false; }));
    m_shell = provide(new ShellState(*m_router));
}

// Children (the notifiers) go before the preferences and wallpaper colours they refer to.
AppScope::~AppScope() {
    qDeleteAll(children());
}

} // namespace tavrin
