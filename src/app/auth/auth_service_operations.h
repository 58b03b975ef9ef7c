#pragma once

// The sign-in screens' operations carried out by the application's auth service.

#include "app/auth/auth_operations.h"

namespace tavrin {

class AuthService;

class AuthServiceOperations final : public AuthOperations {
    Q_OBJECT

public:
    explicit AuthServiceOperations(AuthService &service, QObject *parent = nullptr);

    QCoro::Task<bool> signIn(QString email, QString password) override;
    QCoro::Task<bool> signUp(QString displayName, QString email, QString password) override;
    QCoro::Task<> requestPasswordReset(QString email) override;

private:
    AuthService &m_service;
};

} // namespace tavrin
