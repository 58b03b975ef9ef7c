#include "app/app_scope.h"

#include "app/auth/auth_service_operations.h"
#include "app/memory_tuning.h"
#include "app/router/router.h"
#include "app/shell/shell_state.h"
#include "app/system_appearance.h"
#include "app/theme/theme_controller.h"
#include "app/theme/theme_notifiers.h"
#include "cards/core/card_archive.h"
#include "cards/core/cards_providers.h"
#include "cards/core/preview/preview_refresh_run.h"
#include "cards/core/trash/trash_notifier.h"
#include "common/qml/snack_bar_controller.h"
#include "content/import_export/import_export_state.h"
#include "content/settings/ai_settings_provider.h"
#include "content/settings/archive_on_save_provider.h"
#include "content/settings/tool_services.h"
#include "content/update/update_controller.h"
#include "data/auth/auth_listener.h"
#include "data/auth/auth_service.h"
#include "data/auth/auth_state_provider.h"
#include "data/data_providers.h"
#include "data/sharing/sharing_providers.h"
#include "games/core/game_records.h"
#include "organisation/core/organisation_providers.h"
#include "organisation/reminders/core/reminder_scheduler.h"
#include "platform/backend/backend_client.h"
#include "platform/backend/keychain_secret_store.h"
#include "platform/notifications/make_notification_platform.h"
#include "platform/preferences.h"
#include "platform/wallpaper_colors.h"
#include "services/notification_service/notification_service.h"
#include "services/update/installer_launcher.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QPointer>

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
    m_notifications = provide(new NotificationService(*m_preferences, makeNotificationPlatform()));
    m_router = provide(new Router([backend = m_backend] { return backend->hasSession(); }));
    m_shell = provide(new ShellState(*m_router));
    m_data = provide(new DataProviders(*m_backend));
    m_data->provideTo(*this);
    m_data->addUserScoped(m_userScopedProviders);
    m_sharing = new SharingProviders(*m_backend, *m_currentUser, m_data->collectionList(), this);
    m_sharing->provideTo(*this);
    m_sharing->addUserScoped(m_userScopedProviders);
    m_organisation = new OrganisationProviders(*m_data, *m_preferences, *m_currentUser, m_snackBars,
                                               &m_sharing->canEditCard(), this);
    m_organisation->provideTo(*this);
    m_cards = new CardsProviders(
        *m_backend, m_data->cardRepository(), *m_preferences,
        [counts = QPointer<SectionCountsProvider>(&m_data->sectionCounts())] {
            if (counts) {
                counts->invalidate();
            }
        },
        this);
    m_cards->provideTo(*this);
    m_cards->addUserScoped(m_userScopedProviders);
    // "Все карточки" is not the selected row while a collection is.
    SelectedCollectionProvider *selected = &m_data->selectedCollection();
    connect(selected, &ProviderBase::changed, m_shell,
            [selected, shell = m_shell] { shell->setCollectionSelected(selected->value().has_value()); });
    m_archiveOnSave = provide(new ArchiveOnSaveProvider(*m_preferences));
    // The games' records; each game page finds them here.
    provide(new games::GameRecords(*m_preferences));
    // A new link card's page is archived right after it was stored.
    installArchiveAfterSave(m_data->cardList(), m_data->cardRepository(), *m_archiveOnSave);
    // The refresh of missing previews: the settings action, the card page's "Обновить", and after a
    // bookmark import that stored cards.
    PreviewRefreshRun *previews = provide(new PreviewRefreshRun(
        {m_data->cardRepository(), &m_data->cardList(), &m_data->sectionCounts(), m_snackBars, {}}));
    ImportExportState::of(*this)->setPreviewRefresh([previews = QPointer<PreviewRefreshRun>(previews)] {
        if (previews) {
            previews->start();
        }
    });
    installAiProviders(options.ai);
    installToolServices(options.ai, options.converter);
    installUpdates(options.update);
    showCardCountsInShell();
    showTrashCountInShell();
    connectReminders();
    new FreedMemoryReleaser(m_data->cardList(), this);
    // A card write the backend refused says so wherever the user is.
    connect(&m_data->cardList(), &CardListNotifier::writeRefused, m_snackBars,
            [snackBars = m_snackBars](const QString &message) { snackBars->show(message); });
    // The avatar of the side panel follows the signed-in user.
    connect(m_currentUser, &ProviderBase::changed, m_shell,
            [user = m_currentUser, shell = m_shell] { shell->setDisplayName(user->displayName()); });
    m_shell->setDisplayName(m_currentUser->displayName());
}

// The update flows: their own network manager for the whole run, the daily gate in the preference
// store, the system's installer, and the end of the application once the installer has started.
void AppScope::installUpdates(const UpdateConfig &config) {
    UpdateController::Services services{config,
                                        UpdateGate::forPreferences(*m_preferences),
                                        systemProcessLauncher(),
                                        installerCommandForThisSystem,
                                        [] { QCoreApplication::exit(0); },
                                        {}};
    m_updates = provide(
        new UpdateController(new QNetworkAccessManager(this), m_snackBars, std::move(services), this));
}

// The signed-in user's access token as the operator's services want it, read at each request.
UserAccessToken AppScope::userAccessToken() const {
    return [backend = QPointer<BackendClient>(m_backend)]() -> std::optional<QString> {
        if (!backend || !backend->auth().session()) {
            return std::nullopt;
        }
        return backend->auth().session()->accessToken;
    };
}

// The AI settings and the client built from them.
void AppScope::installAiProviders(const AiServiceConfig &config) {
    m_aiSettings = provide(new AiSettingsNotifier(*m_preferences, config.baseUrl));
    m_aiClient = provide(new AiClientProvider(*m_aiSettings, config.token, userAccessToken()));
}

// The document converter and speech-to-text. Speech goes to the AI service of the build or the
// env file, never to the `ai_endpoint` preference.
void AppScope::installToolServices(const AiServiceConfig &ai, const ConverterServiceConfig &converter) {
    DocumentConverterOptions converterOptions;
    converterOptions.baseUrl = converter.baseUrl;
    converterOptions.serviceToken = converter.token;
    converterOptions.userAccessToken = userAccessToken();
    SpeechToTextOptions speechOptions;
    speechOptions.baseUrl = ai.baseUrl;
    speechOptions.serviceToken = ai.token;
    speechOptions.userAccessToken = userAccessToken();
    provide(new ToolServices(std::move(converterOptions), std::move(speechOptions)));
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

// The trash row counts the cards of the trash list once the trash page has loaded it in this run,
// and follows its restores and deletions.
void AppScope::showTrashCountInShell() {
    TrashNotifier *trash = &m_cards->trash();
    connect(trash, &TrashNotifier::shownCountChanged, m_shell,
            [trash, shell = m_shell] { shell->setTrashCount(trash->shownCount()); });
}

// Children (the notifiers) go before the preferences and wallpaper colours they refer to; the
// auth objects go in the reverse order of their making, the backend client last of them.
AppScope::~AppScope() {
    delete m_cards;
    delete m_organisation;
    delete m_sharing;
    delete m_data;
    delete m_authListener;
    delete m_currentUser;
    delete m_authState;
    delete get<AuthOperations>();
    delete m_authService;
    delete m_backend;
    qDeleteAll(children());
}

// The card list sets and clears single reminders through the scheduler; every change of user
// goes through it too, so that the previous user's notifications are gone before the next
// user's reminders are scheduled.
void AppScope::connectReminders() {
    ReminderScheduler::Sources sources;
    sources.currentUserId = [backend = m_backend]() -> std::optional<QString> {
        const std::optional<AuthUser> user = backend->auth().currentUser();
        return user ? std::optional<QString>(user->id) : std::nullopt;
    };
    sources.fetchRemindersFrom = [repository = &m_data->cardRepository()](DateTime from) {
        return repository->fetchRemindersFrom(from);
    };
    m_reminderScheduler = new ReminderScheduler(*m_notifications, *m_preferences, std::move(sources), this);
    CardListNotifier::Hooks hooks = m_data->cardList().hooks();
    hooks.scheduleReminder = [scheduler = m_reminderScheduler](QString cardId, QString title, QString body,
                                                               DateTime time) {
        return scheduler->schedule(std::move(cardId), std::move(title), std::move(body), time);
    };
    hooks.cancelReminder = [scheduler = m_reminderScheduler](QString cardId) {
        return scheduler->cancel(std::move(cardId));
    };
    m_data->cardList().setHooks(std::move(hooks));
    m_userScopedProviders.add(QStringLiteral("reminderNotifications"),
                              [scheduler = QPointer<ReminderScheduler>(m_reminderScheduler)] {
                                  if (scheduler) {
                                      scheduler->followCurrentUser();
                                  }
                              });
}

void AppScope::rescheduleAllReminders() {
    m_reminderScheduler->rescheduleAll();
}

} // namespace tavrin
