#pragma once

// The provider scope of the application: it makes and owns every process-wide object the
// views reach (preferences, appearance, snack bars, the backend client and the auth state) for
// as long as the application runs.

#include "common/relative_time.h"
#include "data/auth/user_scoped_providers.h"
#include "platform/backend/backend_config.h"
#include "platform/state/provider_scope.h"
#include "services/ai/ai_client.h"
#include "services/ai/ai_service_config.h"
#include "services/conversion/converter_config.h"
#include "services/update/update_config.h"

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
class BackendClient;
class AuthService;
class AuthStateProvider;
class CurrentUserProvider;
class AuthListener;
class NotificationService;
class ReminderScheduler;
class DataProviders;
class OrganisationProviders;
class SharingProviders;
class ArchiveOnSaveProvider;
class CardsProviders;
class AiSettingsNotifier;
class AiClientProvider;
class UpdateController;

class AppScope : public ProviderScope {
    Q_OBJECT

public:
    struct Options {
        // The preference file; empty means the user's config folder.
        QString preferencesFile;
        // Where the backend is; start-up may replace the build's values from an env file.
        BackendConfig backend = BackendConfig::fromBuild();
        // The AI service's address and credential; start-up may replace them from the env file.
        AiServiceConfig ai = AiServiceConfig::fromBuild();
        // The update host and the installed build; start-up may replace the host from the env file.
        UpdateConfig update = UpdateConfig::fromBuild();
        // The document converter's address and credential; start-up may replace them likewise.
        ConverterServiceConfig converter = ConverterServiceConfig::fromBuild();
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
    BackendClient &backend() const { return *m_backend; }
    AuthService &authService() const { return *m_authService; }
    AuthStateProvider &authState() const { return *m_authState; }
    CurrentUserProvider &currentUser() const { return *m_currentUser; }
    NotificationService &notifications() const { return *m_notifications; }
    ReminderScheduler &reminderScheduler() const { return *m_reminderScheduler; }
    // The card data: repositories, the card list and the providers that follow it, the selection.
    DataProviders &data() const { return *m_data; }
    // The collection tree's state and the expanded collections.
    OrganisationProviders &organisation() const { return *m_organisation; }
    // The sharing repository, the shared collections, roles and members, and their realtime
    // change signals.
    SharingProviders &sharing() const { return *m_sharing; }
    // The web-archive switch of the settings.
    ArchiveOnSaveProvider &archiveOnSave() const { return *m_archiveOnSave; }
    // Search and the trash.
    CardsProviders &cards() const { return *m_cards; }
    // The AI settings and the AI service client built from them.
    AiSettingsNotifier &aiSettings() const { return *m_aiSettings; }
    AiClientProvider &aiClient() const { return *m_aiClient; }
    // The update check and installer flows.
    UpdateController &updates() const { return *m_updates; }
    // Every provider holding one user's data is added here when it is made; the auth listener
    // invalidates them all when the signed-in user changes.
    UserScopedProviders &userScopedProviders() { return m_userScopedProviders; }

    // Reschedules the signed-in user's reminder notifications (started, not awaited).
    void rescheduleAllReminders();

private:
    void showCardCountsInShell();
    void connectReminders();
    void showTrashCountInShell();
    void installAiProviders(const AiServiceConfig &config);
    void installToolServices(const AiServiceConfig &ai, const ConverterServiceConfig &converter);
    UserAccessToken userAccessToken() const;
    void installUpdates(const UpdateConfig &config);

    std::unique_ptr<Preferences> m_preferences;
    std::unique_ptr<WallpaperColors> m_wallpaperColors;
    ThemeModeNotifier *m_themeMode = nullptr;
    AccentIndexNotifier *m_accentIndex = nullptr;
    ThemeController *m_theme = nullptr;
    SnackBarController *m_snackBars = nullptr;
    Router *m_router = nullptr;
    ShellState *m_shell = nullptr;
    BackendClient *m_backend = nullptr;
    AuthService *m_authService = nullptr;
    AuthStateProvider *m_authState = nullptr;
    CurrentUserProvider *m_currentUser = nullptr;
    AuthListener *m_authListener = nullptr;
    NotificationService *m_notifications = nullptr;
    ReminderScheduler *m_reminderScheduler = nullptr;
    DataProviders *m_data = nullptr;
    OrganisationProviders *m_organisation = nullptr;
    SharingProviders *m_sharing = nullptr;
    ArchiveOnSaveProvider *m_archiveOnSave = nullptr;
    CardsProviders *m_cards = nullptr;
    AiSettingsNotifier *m_aiSettings = nullptr;
    AiClientProvider *m_aiClient = nullptr;
    UpdateController *m_updates = nullptr;
    UserScopedProviders m_userScopedProviders;
    RelativeTime m_relativeTime;
};

} // namespace tavrin
