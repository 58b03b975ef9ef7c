#pragma once

// The application's face of the backend's auth: sign in, sign up with a display name, the
// password-reset e-mail and sign-out. It keeps no state of its own (the backend client owns the
// session). Auth failures pass through unchanged so that their codes stay readable; any other
// failure becomes an AuthException without a code whose text names the action and the cause
// ("Sign in failed: SocketException: Connection refused...").

#include "platform/backend/auth_client.h"
#include "platform/backend/auth_session.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QUrl>
#include <optional>

namespace tavrin {

class BackendClient;

class AuthService : public QObject {
    Q_OBJECT

public:
    // `resetPage`: where the password-reset e-mail leads; empty leaves it to the backend.
    AuthService(BackendClient &backend, QUrl resetPage, QObject *parent = nullptr);

    // E-mail and password go as given: the screens trim the e-mail, nobody trims a password.
    QCoro::Task<AuthResponse> signIn(QString email, QString password);
    // The answer has no session when the backend wants the e-mail confirmed first.
    QCoro::Task<AuthResponse> signUp(QString displayName, QString email, QString password);
    QCoro::Task<> requestPasswordReset(QString email);
    // This device's session only.
    QCoro::Task<> signOut();

    std::optional<AuthUser> currentUser() const;
    AuthClient &authClient() const;
    const QUrl &resetPage() const noexcept { return m_resetPage; }

private:
    BackendClient &m_backend;
    QUrl m_resetPage;
};

// The password-reset page of the public site: "<site base>/reset.html"; empty without a base.
QUrl passwordResetPage(const QUrl &siteBase);

} // namespace tavrin
