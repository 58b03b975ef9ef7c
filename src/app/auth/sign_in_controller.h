#pragma once

// The submit actions of the sign-in and registration screens. One controller belongs to one
// screen: when the screen goes away mid-request, the answer changes nothing.

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace tavrin {

class AuthOperations;
class Router;
class SnackBarController;

class SignInController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)

public:
    explicit SignInController(QObject *parent = nullptr);
    SignInController(AuthOperations &auth, Router &router, SnackBarController &snackBars,
                     QObject *parent = nullptr);

    bool loading() const noexcept { return m_loading; }

    // The forms validate before calling these; `next` is the screen's decoded query parameter.
    Q_INVOKABLE void submitLogin(const QString &email, const QString &password, const QString &next);
    Q_INVOKABLE void submitRegistration(const QString &displayName, const QString &email,
                                        const QString &password, const QString &next);
    // An empty (after trimming) address does nothing and returns false: the dialog stays open.
    Q_INVOKABLE bool submitPasswordReset(const QString &email);

    // The sign-in or registration location that carries the return location on.
    Q_INVOKABLE static QString locationWithNext(const QString &path, const QString &next);

signals:
    void loadingChanged();

private:
    void setLoading(bool loading);
    QCoro::Task<> login(QString email, QString password, QString next);
    QCoro::Task<> registration(QString displayName, QString email, QString password, QString next);
    QCoro::Task<> passwordReset(QString email);

    QPointer<AuthOperations> m_auth;
    QPointer<Router> m_router;
    QPointer<SnackBarController> m_snackBars;
    bool m_loading = false;
};

} // namespace tavrin
