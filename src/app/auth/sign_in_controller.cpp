/*
 * Runs the submit actions of the sign-in screens as coroutines on AuthOperations. On success it
 * moves the Router on, and otherwise it reports the outcome through the SnackBarController. The
 * public submit methods trim the input, ignore a new login or registration while one is loading,
 * and start a private task whose returned Task they drop. Each task holds a QPointer to the
 * controller, so a controller deleted mid-request touches nothing after it resumes.
 */
#include "app/auth/sign_in_controller.h"

#include "app/auth/auth_operations.h"
#include "app/router/location.h"
#include "app/router/router.h"
#include "common/describe_error.h"
#include "common/qml/snack_bar_controller.h"
#include "platform/state/provider_scope.h"

#include <QCoro/QCoroTask>

namespace tavrin {

namespace {

// Null when no provider scope is current or it lacks such a provider; every task checks the
// pointer it needs before using it.
template <typename T> T *fromScope() {
    return ProviderScope::current() ? ProviderScope::current()->get<T>() : nullptr;
}

// Falls back to "/home" whenever sanitizeNextPath gives nothing for next.
QString returnLocation(const QString &next) {
    return sanitizeNextPath(next).value_or(QStringLiteral("/home"));
}

} // namespace

// Looks the collaborators up once, from whatever scope is current at construction time.
SignInController::SignInController(QObject *parent)
    : QObject(parent)
    , m_auth(fromScope<AuthOperations>())
    , m_router(fromScope<Router>())
    , m_snackBars(fromScope<SnackBarController>()) {}

SignInController::SignInController(AuthOperations &auth, Router &router, SnackBarController &snackBars,
                                   QObject *parent)
    : QObject(parent)
    , m_auth(&auth)
    , m_router(&router)
    , m_snackBars(&snackBars) {}

void SignInController::setLoading(bool loading) {
    if (loading != m_loading) {
        m_loading = loading;
        emit loadingChanged();
    }
}

// Example: path "/login" with an accepted next "/x" gives "/login?next=" plus the encoded "/x"; a
// rejected next gives "/login" alone.
QString SignInController::locationWithNext(const QString &path, const QString &next) {
    const std::optional<QString> safe = sanitizeNextPath(next);
    return safe ? path + QStringLiteral("?next=") + encodeUriComponent(*safe) : path;
}

void SignInController::submitLogin(const QString &email, const QString &password, const QString &next) {
    if (m_loading) {
        return;
    }
    login(email.trimmed(), password, next);
}

void SignInController::submitRegistration(const QString &displayName, const QString &email,
                                          const QString &password, const QString &next) {
    if (m_loading) {
        return;
    }
    registration(displayName.trimmed(), email.trimmed(), password, next);
}

// Unlike the other submits, it neither checks nor sets the loading flag.
bool SignInController::submitPasswordReset(const QString &email) {
    const QString trimmed = email.trimmed();
    if (trimmed.isEmpty()) {
        return false;
    }
    passwordReset(trimmed);
    return true;
}

QCoro::Task<> SignInController::login(QString email, QString password, QString next) {
    QPointer<SignInController> self(this);
    setLoading(true);
    // The exception is kept rather than handled inside the catch, so the controller's survival is
    // checked once, before any member is touched, for both outcomes.
    std::exception_ptr failure;
    try {
        if (!m_auth) {
            throw std::runtime_error("Sign in failed: no auth service");
        }
        // The session flag is ignored here: any successful answer leads to the return location.
        co_await m_auth->signIn(email, password);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return; // the screen went away meanwhile
    }
    if (!failure) {
        if (m_router) {
            m_router->go(returnLocation(next));
        }
    } else if (m_snackBars) {
        m_snackBars->show(
            describeError(failure, QStringLiteral("Не удалось войти. Проверьте почту и пароль.")));
    }
    if (self) {
        setLoading(false);
    }
}

QCoro::Task<> SignInController::registration(QString displayName, QString email, QString password,
                                             QString next) {
    QPointer<SignInController> self(this);
    setLoading(true);
    std::exception_ptr failure;
    bool hasSession = false;
    try {
        if (!m_auth) {
            throw std::runtime_error("Sign up failed: no auth service");
        }
        hasSession = co_await m_auth->signUp(displayName, email, password);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    if (failure) {
        if (m_snackBars) {
            m_snackBars->show(
                describeError(failure, QStringLiteral("Не удалось создать аккаунт. Попробуйте ещё раз.")));
        }
    } else if (!hasSession) {
        if (m_snackBars) {
            m_snackBars->show(QStringLiteral("Аккаунт создан! Проверьте почту для подтверждения."));
        }
        if (m_router) {
            m_router->go(locationWithNext(QStringLiteral("/login"), next));
        }
    } else if (m_router) {
        m_router->go(returnLocation(next));
    }
    if (self) {
        setLoading(false);
    }
}

QCoro::Task<> SignInController::passwordReset(QString email) {
    QPointer<SignInController> self(this);
    std::exception_ptr failure;
    try {
        if (!m_auth) {
            throw std::runtime_error("Password reset failed: no auth service");
        }
        co_await m_auth->requestPasswordReset(email);
    } catch (...) {
        failure = std::current_exception();
    }
    // The snack bar is the only report; a vanished controller or a missing snack bar leaves the
    // outcome unshown.
    if (!self || !m_snackBars) {
        co_return;
    }
    m_snackBars->show(failure ? describeError(failure, QStringLiteral("Не удалось отправить письмо."))
                              : QStringLiteral("Письмо для сброса отправлено. Проверьте почту."));
}

} // namespace tavrin
