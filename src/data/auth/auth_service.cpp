/*
 * Wraps the backend client's auth calls so that every failure reaching the caller is an
 * AuthException, and builds the URL of the password-reset page. Each action hands the backend's
 * task to wrapFailures with a prefix that names the action. The wrapper awaits the task, lets an
 * AuthException through, and re-throws anything else with the prefix added. currentUser and
 * authClient read straight from the backend client.
 */
#include "data/auth/auth_service.h"

#include "platform/backend/backend_client.h"
#include "platform/backend/backend_errors.h"

namespace tavrin {

namespace {

// Runs `task`; an AuthException passes, anything else is re-thrown as an AuthException whose
// message is `prefix` followed by the cause's text (the cause's kind is not kept).
template <typename T> QCoro::Task<T> wrapFailures(QCoro::Task<T> task, std::string prefix) {
    try {
        // Awaiting inside the try means failures raised while the task runs are caught here and
        // not at the caller.
        T value = co_await std::move(task);
        co_return value;
    } catch (const AuthException &) {
        throw;
    } catch (const std::exception &error) {
        // Example: the prefix "Sign in failed: " and a std::runtime_error "timeout" give an
        // AuthException with the text "Sign in failed: timeout".
        throw AuthException(prefix + error.what());
    } catch (...) {
        throw AuthException(prefix + "unknown error");
    }
}

// A separate overload for the void task, because `T value` cannot hold void.
QCoro::Task<> wrapFailures(QCoro::Task<> task, std::string prefix) {
    try {
        co_await std::move(task);
    } catch (const AuthException &) {
        throw;
    } catch (const std::exception &error) {
        throw AuthException(prefix + error.what());
    } catch (...) {
        throw AuthException(prefix + "unknown error");
    }
}

} // namespace

AuthService::AuthService(BackendClient &backend, QUrl resetPage, QObject *parent)
    : QObject(parent)
    , m_backend(backend)
    , m_resetPage(std::move(resetPage)) {}

QCoro::Task<AuthResponse> AuthService::signIn(QString email, QString password) {
    return wrapFailures(m_backend.auth().signInWithPassword(std::move(email), std::move(password)),
                        "Sign in failed: ");
}

QCoro::Task<AuthResponse> AuthService::signUp(QString displayName, QString email, QString password) {
    // The display name reaches the backend only as sign-up metadata, under the key "display_name".
    const nlohmann::ordered_json metadata{{"display_name", displayName.toStdString()}};
    return wrapFailures(m_backend.auth().signUp(std::move(email), std::move(password), metadata),
                        "Sign up failed: ");
}

QCoro::Task<> AuthService::requestPasswordReset(QString email) {
    return wrapFailures(m_backend.auth().resetPasswordForEmail(std::move(email), m_resetPage),
                        "Password reset failed: ");
}

QCoro::Task<> AuthService::signOut() {
    return wrapFailures(m_backend.auth().signOut(), "Sign out failed: ");
}

std::optional<AuthUser> AuthService::currentUser() const {
    return m_backend.auth().currentUser();
}

AuthClient &AuthService::authClient() const {
    return m_backend.auth();
}

QUrl passwordResetPage(const QUrl &siteBase) {
    // An empty base yields an empty URL, which the constructor takes as leaving the reset target
    // to the backend.
    if (siteBase.isEmpty()) {
        return {};
    }
    QUrl page = siteBase;
    QString path = page.path();
    // Trailing slashes are chopped so that the base joins with exactly one: the path "/app//"
    // becomes "/app/reset.html", and an empty or "/" path becomes "/reset.html".
    while (path.endsWith(u'/')) {
        path.chop(1);
    }
    page.setPath(path + QStringLiteral("/reset.html"));
    return page;
}

} // namespace tavrin
