#include "app/app_scope.h"

#include "app/auth/auth_service_operations.h"
#include "app/memory_tuning.h"
#include "app/router/router.h"
#include "app/shell/shell_state.h"
#include "app/system_appearance.h"
#include "app/theme/theme_controller.h"
#include "app/theme/theme_notifiers.h"
#include "common/qml/snack_bar_controller.h"
#include "data/auth/auth_listener.h"
#include "data/auth/auth_service.h"
#include "data/auth/auth_state_provider.h"
#include "data/data_providers.h"
#include "platform/backend/backend_client.h"
#include "platform/backend/keychain_secret_store.h"
#include "platform/preferences.h"
#include "platform/wallpaper_colors.h"
#include "services/notification_service.h"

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
    m_snackBars = provide(new SnackBarController(nullptr));
    // The session's tokens live in the operating system's credential store; start-up restores
    // them (initialize), nothing here touches the network or the store.
    BackendClient::Options backendOptions;
    backendOptions.config = options.backend;
    m_backend = provide(new BackendClient(std::move(backendOptions), *m_preferences,
                                          std::make_unique<KeychainSecretStore>(QStringLiteral("Tavrin"))));
    m_authService = provide(new AuthService(*m_backend, passwordResetPage(options.backend.publicSiteBase)));
    provide<AuthOperations>(new AuthServiceOperations(*m_authService));
    m_authState = provide(new AuthStateProvider(*m_authService));
    m_currentUser = provide(new CurrentUserProvider(*m_authState, *m_authService));
    // Listens from the start, so that the first auth event (a restored session) reaches it.
    m_authListener = new AuthListener(
        *m_authState, m_userScopedProviders, [this] { rescheduleAllReminders(); }, this);
    m_notifications = provide(new NotificationService);
    m_router = provide(new Router([backend = m_backend] { return backend->hasSession(); }));
    m_shell = provide(new ShellState(*m_router));
    m_data = provide(new DataProviders(*m_backend));
    m_data->provideTo(*this);
    m_data->addUserScoped(m_userScopedProviders);
    showCardCountsInShell();
    new FreedMemoryReleaser(m_data->cardList(), this);
    // The avatar of the side panel follows the signed-in user.
    connect(m_currentUser, &ProviderBase::changed, m_shell,
            [user = m_currentUser, shell = m_shell] { shell->setDisplayName(user->displayName()); });
    m_shell->setDisplayName(m_currentUser->displayName());
}

// The side panel shows the counts and the number of upcoming reminders for the whole run: both
// providers are watched from here, so every invalidation (a change of the list, another user)
// fetches them again. While a fetch runs or after it failed the numbers are unknown, never the
// previous user's or the previous state's.
void AppScope::showCardCountsInShell() {
    SectionCountsProvider *counts = &m_data->sectionCounts();
    connect(counts, &ProviderBase::changed, m_shell,
            [counts, shell = m_shell] { shell->setCounts(shownSectionCounts(counts->peek())); });
    counts->acquire();
    RemindersProvider *reminders = &m_data->reminders();
    connect(reminders, &ProviderBase::changed, m_shell, [reminders, shell = m_shell] {
        const AsyncValue<std::vector<Card>> &value = reminders->peek();
        shell->setReminderCount(value.hasValue() && !value.hasError()
                                    ? std::optional<int>(static_cast<int>(value.value().size()))
                                    : std::nullopt);
    });
    reminders->acquire();
}

// Children (the notifiers) go before the preferences and wallpaper colours they refer to; the
// auth objects go in the reverse order of their making, the backend client last of them.
AppScope::~AppScope() {
    delete m_data;
    delete m_authListener;
    delete m_currentUser;
    delete m_authState;
    delete get<AuthOperations>();
    delete m_authService;
    delete m_backend;
    qDeleteAll(children());
}

void AppScope::rescheduleAllReminders() {}

} // namespace tavrin
