/*
 * Adapts AuthService to the AuthOperations interface the sign-in screens use, reducing each answer
 * to whether it carries a session; service exceptions pass through unchanged.
 */
#include "app/auth/auth_service_operations.h"

#include "data/auth/auth_service.h"

namespace tavrin {

AuthServiceOperations::AuthServiceOperations(AuthService &service, QObject *parent)
    : AuthOperations(parent)
    , m_service(service) {}

QCoro::Task<bool> AuthServiceOperations::signIn(QString email, QString password) {
    const AuthResponse response = co_await m_service.signIn(email, password);
    co_return response.session.has_value();
}

QCoro::Task<bool> AuthServiceOperations::signUp(QString displayName, QString email, QString password) {
    const AuthResponse response = co_await m_service.signUp(displayName, email, password);
    co_return response.session.has_value();
}

// Finishes when the service call finishes; nothing is returned, so a failure shows only as the
// thrown exception.
QCoro::Task<> AuthServiceOperations::requestPasswordReset(QString email) {
    co_await m_service.requestPasswordReset(email);
}

} // namespace tavrin
