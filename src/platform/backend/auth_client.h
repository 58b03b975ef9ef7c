#pragma once

// The auth part of the backend client: e-mail and password accounts, the e-mail link flows with
// PKCE, and the one session of this installation. The session is restored once at start-up
// (initialize), kept fresh before it runs out, and every change of it goes out as an auth event.
//
// Where the session lives: its tokens in the operating system's credential store, its
// bookkeeping (expiry, user) in the preference file under the storage key. Without a reachable
// credential store nothing survives the process.

#include "platform/backend/auth_session.h"
#include "platform/backend/backend_http.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <exception>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>

namespace tavrin {

class Preferences;
class SecretStore;

enum class AuthEventKind {
    InitialSession,   // the first event every subscriber gets, with the session at that time
    SignedIn,         // sign-in, sign-up that returned a session, a completed code exchange
    SignedOut,        // sign-out, or a session that could not be refreshed any more
    TokenRefreshed,   // new tokens for the same user
    UserUpdated,      // the user's data changed
    PasswordRecovery, // a code exchange of the password-recovery flow
};

struct AuthEvent {
    AuthEventKind kind = AuthEventKind::InitialSession;
    std::optional<Session> session;

    friend bool operator==(const AuthEvent &, const AuthEvent &) = default;
};

class AuthClient : public QObject {
    Q_OBJECT

public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    struct Options {
        QString storageKey;      // names the stored session; unique per backend and installation
        Clock clock;             // empty: the system clock
        bool autoRefresh = true; // periodic expiry check after initialize()
        std::chrono::milliseconds requestDeadline{std::chrono::seconds(30)};
    };

    AuthClient(const BackendHttp &http, Preferences &preferences, SecretStore &secrets, Options options,
               QObject *parent = nullptr);
    ~AuthClient() override;

    // Restores the stored session (refreshing it first when it is about to run out). Never
    // throws: whatever fails leaves the client signed out. Runs once.
    QCoro::Task<> initialize();
    bool isInitialized() const noexcept { return m_initialized; }

    const std::optional<Session> &session() const noexcept { return m_session; }
    std::optional<AuthUser> currentUser() const;

    // `data` becomes the user's metadata. The answer holds a session only when the service
    // needs no e-mail confirmation; then the client is signed in.
    QCoro::Task<AuthResponse> signUp(QString email, QString password,
                                     nlohmann::ordered_json data = nlohmann::ordered_json::object(),
                                     QUrl redirectTo = {});
    QCoro::Task<AuthResponse> signInWithPassword(QString email, QString password);
    // Sends the recovery e-mail; its link leads to `redirectTo` (empty: the service's default).
    QCoro::Task<> resetPasswordForEmail(QString email, QUrl redirectTo = {});
    // Completes an e-mail link flow that came back with `?code=`.
    QCoro::Task<AuthResponse> exchangeCodeForSession(QString authCode);
    // Ends this device's session. The service is told when it can be reached; the local session
    // goes in any case.
    QCoro::Task<> signOut();
    // New tokens now. Only one refresh runs at a time; callers meanwhile share its outcome.
    QCoro::Task<Session> refreshSession();

    // The bearer for a request: the session's access token, refreshed first when it is about to
    // run out, else the anon key.
    QCoro::Task<QString> requestToken();
    // After the service rejected `rejectedToken`: refreshes once; true when a different token is
    // to be tried.
    QCoro::Task<bool> recoverFromRejection(QString rejectedToken);

    // `listener` runs in `context`'s thread until the context ends: first an InitialSession
    // event (queued, after initialisation), then every auth event.
    void subscribe(QObject *context, std::function<void(const AuthEvent &)> listener);

    // The periodic expiry check; public so that tests drive it with their clock.
    void checkExpiry();

    std::chrono::system_clock::time_point now() const;

signals:
    void authStateChanged(const tavrin::AuthEvent &event);
    void initializedChanged();
    void refreshSettled();

private:
    QCoro::Task<std::optional<Session>> loadStoredSession();
    QCoro::Task<> persist(Session session, quint64 generation);
    QCoro::Task<> adoptSession(Session session, AuthEventKind kind);
    QCoro::Task<> dropSession();
    QCoro::Task<> refreshInBackground();
    QCoro::Task<nlohmann::ordered_json> post(QString path, QByteArray query, nlohmann::ordered_json body,
                                             QString bearerToken, QStringList secrets);
    void emitEvent(AuthEventKind kind);
    QString preferencesKey() const;
    QString verifierKey() const;

    const BackendHttp &m_http;
    Preferences &m_preferences;
    SecretStore &m_secrets;
    Options m_options;
    std::optional<Session> m_session;
    quint64 m_generation = 0; // bumped on every change of m_session
    bool m_initialized = false;
    bool m_initializing = false;
    bool m_refreshing = false;
    std::exception_ptr m_lastRefreshFailure;
    QString m_codeVerifier; // of the last e-mail link flow started in this run, with its marker
    QTimer m_tick;
};

} // namespace tavrin
