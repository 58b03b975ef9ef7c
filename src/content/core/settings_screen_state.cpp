/*
 * Backs the settings screen. It takes its providers from the current scope or as given Parts,
 * forwards their change signals as property notifications, and keeps a cached account header in
 * step with the current user. The switch setters write straight to their providers, and the
 * getters read as true when a provider is absent. Sign-out is a coroutine that gives the logout
 * flow three hooks: a confirmation that emits logoutConfirmationRequested and waits for
 * logoutAnswered, a check that the screen still exists, and a step that emits loggedOut.
 */
#include "content/core/settings_screen_state.h"

#include "common/describe_error.h"
#include "common/launch_url.h"
#include "common/qml/snack_bar_controller.h"
#include "content/settings/ai_settings_provider.h"
#include "content/settings/archive_on_save_provider.h"
#include "data/auth/auth_service.h"
#include "data/auth/auth_state_provider.h"
#include "data/auth/logout_flow.h"
#include "platform/backend/backend_client.h"
#include "platform/state/provider_scope.h"

#include <QCoro/QCoroSignal>

namespace tavrin {

namespace {

// Any part the scope lacks stays null and the site base stays an empty URL; with no scope at all,
// every getter and action uses its fallback.
SettingsScreenState::Parts partsFromScope() {
    SettingsScreenState::Parts parts;
    if (ProviderScope *scope = ProviderScope::current()) {
        parts.user = scope->get<CurrentUserProvider>();
        parts.archiveOnSave = scope->get<ArchiveOnSaveProvider>();
        parts.ai = scope->get<AiSettingsNotifier>();
        parts.auth = scope->get<AuthService>();
        parts.snackBars = scope->get<SnackBarController>();
        if (const BackendClient *backend = scope->get<BackendClient>()) {
            parts.siteBase = backend->config().publicSiteBase;
        }
    }
    return parts;
}

} // namespace

SettingsScreenState::SettingsScreenState(QObject *parent)
    : SettingsScreenState(partsFromScope(), parent) {}

SettingsScreenState::SettingsScreenState(Parts parts, QObject *parent)
    : QObject(parent)
    , m_parts(std::move(parts)) {
    if (m_parts.user) {
        // Only the user is followed through followUser because its header is cached; the two
        // switches are read live, so their change signal is forwarded directly as the notify
        // signal.
        connect(m_parts.user, &ProviderBase::changed, this, &SettingsScreenState::followUser);
    }
    if (m_parts.archiveOnSave) {
        connect(m_parts.archiveOnSave, &ProviderBase::changed, this,
                &SettingsScreenState::archiveOnSaveChanged);
    }
    if (m_parts.ai) {
        connect(m_parts.ai, &ProviderBase::changed, this, &SettingsScreenState::aiEnabledChanged);
    }
    // Fills the header at construction, so the account properties are right before the first user
    // change.
    followUser();
}

SettingsScreenState::~SettingsScreenState() {
    // A sign-out still waiting for its dialog ends as cancelled.
    if (m_confirmingLogout) {
        emit logoutAnswered(false);
    }
}

void SettingsScreenState::followUser() {
    AccountHeader header = accountHeaderOf(m_parts.user ? m_parts.user->value() : std::nullopt);
    // Emits only on a real change, so an update of the user provider that leaves the header the
    // same does not redraw the account lines.
    if (header != m_header) {
        m_header = std::move(header);
        emit accountChanged();
    }
}

bool SettingsScreenState::archiveOnSave() const {
    // With no provider, the switch reads as on.
    return m_parts.archiveOnSave ? m_parts.archiveOnSave->value() : true;
}

void SettingsScreenState::setArchiveOnSave(bool value) {
    if (m_parts.archiveOnSave) {
        // A failed write keeps the switch as chosen for this run; nothing more can be done here.
        m_parts.archiveOnSave->set(value);
    }
}

bool SettingsScreenState::aiEnabled() const {
    return m_parts.ai ? m_parts.ai->value().enabled : true;
}

void SettingsScreenState::setAiEnabled(bool enabled) {
    // Comparing with the current value skips the write when QML sets the switch to what it already
    // shows.
    if (m_parts.ai && enabled != aiEnabled()) {
        m_parts.ai->setAiEnabled(enabled); // the state changes at once; the store follows
    }
}

void SettingsScreenState::openSite() const {
    // An empty site base, as when the scope has no backend client, makes the action do nothing.
    if (!m_parts.siteBase.isEmpty()) {
        launchExternalUrl(m_parts.siteBase.toString());
    }
}

void SettingsScreenState::logout() {
    // A second press while the dialog is pending starts no second flow.
    if (!m_confirmingLogout) {
        logoutAsync();
    }
}

void SettingsScreenState::answerLogout(bool confirmed) {
    // Answers outside a pending confirmation are dropped, so a stray click after the dialog has
    // closed changes nothing.
    if (m_confirmingLogout) {
        emit logoutAnswered(confirmed);
    }
}

QCoro::Task<> SettingsScreenState::logoutAsync() {
    const QPointer<SettingsScreenState> self(this);
    LogoutFlowHooks hooks;
    // Every hook captures the guard rather than this, because the flow may call a hook after the
    // screen is gone.
    hooks.confirm = [self](LogoutDialogTexts texts) -> QCoro::Task<bool> {
        if (!self) {
            co_return false;
        }
        // The flag goes up before the dialog is requested, which blocks logout() from starting
        // another flow and lets answerLogout through.
        self->m_confirmingLogout = true;
        emit self->confirmingLogoutChanged();
        emit self->logoutConfirmationRequested(texts.title, texts.text, texts.cancel, texts.confirm);
        // Suspends until logoutAnswered fires, from answerLogout or from the destructor, and takes
        // its bool as the answer.
        const bool confirmed = co_await qCoro(self.data(), &SettingsScreenState::logoutAnswered);
        if (self) {
            self->m_confirmingLogout = false;
            emit self->confirmingLogoutChanged();
        }
        co_return confirmed;
    };
    hooks.stillShown = [self] { return !self.isNull(); };
    hooks.goToLogin = [self] {
        if (self) {
            emit self->loggedOut();
        }
    };
    QString failure;
    try {
        // The auth service is passed as a raw pointer, which is null when the scope had no
        // AuthService.
        co_await logoutWithConfirmation(m_parts.auth.data(), std::move(hooks));
    } catch (...) {
        failure = describeError(std::current_exception(), QStringLiteral("Не удалось выйти."));
    }
    // The failure is shown only if the screen still exists and has a snack bar controller;
    // otherwise it is dropped.
    if (!failure.isEmpty() && self && m_parts.snackBars) {
        m_parts.snackBars->show(failure);
    }
}

} // namespace tavrin
