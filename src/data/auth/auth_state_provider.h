#pragma once

// The auth state for the rest of the application: authStateProvider (the stream of auth events,
// loading until the first one) and currentUserProvider (the signed-in user or none, recomputed
// on every auth event).

#include "platform/backend/auth_client.h"
#include "platform/state/async_value.h"
#include "platform/state/provider.h"

#include <QString>
#include <memory>
#include <optional>

namespace tavrin {

class AuthService;

class AuthStateProvider : public ProviderBase {
    Q_OBJECT

public:
    explicit AuthStateProvider(AuthService &service, QObject *parent = nullptr);
    ~AuthStateProvider() override;

    // Loading until the first event (the initial one) arrives, then the latest event.
    const AsyncValue<AuthEvent> &value() const noexcept { return m_value; }

    // Starts listening anew: loading (keeping the last event) until the next initial event.
    void invalidate() override;

protected:
    void dispose() override;

private:
    void listen();

    AuthService &m_service;
    AsyncValue<AuthEvent> m_value = AsyncValue<AuthEvent>::loading();
    std::unique_ptr<QObject> m_subscription; // the listening ends with it
};

class CurrentUserProvider : public ProviderBase {
    Q_OBJECT
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY changed)
    Q_PROPERTY(QString userId READ userId NOTIFY changed)
    Q_PROPERTY(QString email READ email NOTIFY changed)
    Q_PROPERTY(QString displayName READ displayName NOTIFY changed)

public:
    CurrentUserProvider(AuthStateProvider &authState, AuthService &service, QObject *parent = nullptr);

    const std::optional<AuthUser> &value() const noexcept { return m_user; }

    bool signedIn() const { return m_user.has_value(); }
    QString userId() const { return m_user ? m_user->id : QString(); }
    QString email() const { return m_user ? m_user->email : QString(); }
    QString displayName() const { return m_user ? m_user->displayName() : QString(); }

    void invalidate() override { recompute(); }

protected:
    void dispose() override {}

private:
    void recompute();

    AuthService &m_service;
    std::optional<AuthUser> m_user;
};

// The user id an auth-state value stands for: none while it holds no event (loading or failed
// without data), when the event has no session, else the session user's id.
std::optional<QString> userIdOf(const AsyncValue<AuthEvent> &value);

} // namespace tavrin
