/*
 * Keeps the latest auth event as an async value and derives the signed-in user from it.
 * AuthStateProvider subscribes to the auth client through a helper QObject whose life bounds the
 * subscription. Each event replaces the value and emits changed, then settled. CurrentUserProvider
 * reacts to that changed signal by re-reading the service's current user, and notifies only when
 * the user differs.
 */
#include "data/auth/auth_state_provider.h"

#include "data/auth/auth_service.h"

namespace tavrin {

AuthStateProvider::AuthStateProvider(AuthService &service, QObject *parent)
    : ProviderBase(Lifetime::KeepAlive, parent)
    , m_service(service) {
    listen();
}

AuthStateProvider::~AuthStateProvider() = default;

void AuthStateProvider::listen() {
    // Resetting the pointer destroys the previous helper object and, with it, the previous
    // subscription before the new one is made.
    m_subscription = std::make_unique<QObject>();
    m_service.authClient().subscribe(m_subscription.get(), [this](const AuthEvent &event) {
        m_value = AsyncValue<AuthEvent>::data(event);
        emit changed();
        emit settled();
    });
}

void AuthStateProvider::invalidate() {
    m_value = m_value.toLoading();
    emit changed();
    listen();
}

void AuthStateProvider::dispose() {
    // Kept alive for the whole run: the root listener watches it.
}

CurrentUserProvider::CurrentUserProvider(AuthStateProvider &authState, AuthService &service, QObject *parent)
    : ProviderBase(Lifetime::KeepAlive, parent)
    , m_service(service)
    , m_user(service.currentUser()) {
    connect(&authState, &ProviderBase::changed, this, &CurrentUserProvider::recompute);
}

void CurrentUserProvider::recompute() {
    std::optional<AuthUser> user = m_service.currentUser();
    // An equal user emits nothing, so an auth event that keeps the same user leaves the property
    // bindings untouched.
    if (user == m_user) {
        return;
    }
    m_user = std::move(user);
    emit changed();
}

std::optional<QString> userIdOf(const AsyncValue<AuthEvent> &value) {
    const AuthEvent *event = value.valueOrNull();
    // Example: a loading value gives none, and so does an event without a session, such as a
    // sign-out.
    if (!event || !event->session) {
        return std::nullopt;
    }
    return event->session->user.id;
}

} // namespace tavrin
