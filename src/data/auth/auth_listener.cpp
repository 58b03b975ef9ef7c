/*
 * Turns each change of the auth state into a UserChange and acts on it. The constructor records
 * the starting user id without reacting. Each later changed signal compares the stored id with the
 * new one, stores the new id, calls the reminder callback on a sign-in, invalidates the
 * user-scoped providers on any id change, and emits reacted.
 */
#include "data/auth/auth_listener.h"

#include "data/auth/auth_state_provider.h"
#include "data/auth/user_scoped_providers.h"

namespace tavrin {

UserChange userChangeBetween(const std::optional<QString> &previous, const std::optional<QString> &next) {
    UserChange change;
    // Example: none to "u1" gives both flags; "u1" to "u1" gives neither; "u1" to none gives only
    // invalidateProviders.
    change.rescheduleReminders = !previous && next;
    change.invalidateProviders = previous != next;
    return change;
}

AuthListener::AuthListener(AuthStateProvider &authState, const UserScopedProviders &providers,
                           std::function<void()> rescheduleReminders, QObject *parent)
    : QObject(parent)
    , m_authState(authState)
    , m_providers(providers)
    , m_rescheduleReminders(std::move(rescheduleReminders))
    , m_previousUser(userIdOf(authState.value())) {
    connect(&authState, &ProviderBase::changed, this, &AuthListener::onAuthStateChanged);
}

void AuthListener::onAuthStateChanged() {
    const std::optional<QString> next = userIdOf(m_authState.value());
    const UserChange change = userChangeBetween(m_previousUser, next);
    // The new id is stored before the callbacks run, so an auth change raised from inside them is
    // compared against this id and not the old one.
    m_previousUser = next;
    if (change.rescheduleReminders && m_rescheduleReminders) {
        m_rescheduleReminders();
    }
    if (change.invalidateProviders) {
        m_providers.invalidateAll();
    }
    emit reacted(change);
}

} // namespace tavrin
