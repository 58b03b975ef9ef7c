/*
 * Owns the single auth session: restores it at initialize from a JSON bookkeeping entry in
 * preferences plus a secret in the secret store, refreshes it on a timer, before requests and
 * after rejected tokens, and changes it through sign-up, sign-in, code exchange and sign-out. Each
 * change of session bumps m_generation, and coroutines that resume afterwards compare their saved
 * generation so they drop stale results instead of overwriting newer state. Events are suppressed
 * while initializing; subscribers get one initial event after initialize, then authStateChanged.
 * Concurrent refreshes collapse into one request whose outcome the others await through
 * refreshSettled.
 */
#include "platform/backend/auth_client.h"

#include "platform/backend/auth_errors.h"
#include "platform/backend/backend_errors.h"
#include "platform/backend/pkce.h"
#include "platform/backend/rest_query.h"
#include "platform/backend/secret_store.h"
#include "platform/microtask.h"
#include "platform/preferences.h"

#include <QCoro/QCoroSignal>
#include <QLoggingCategory>
#include <memory>

namespace tavrin {

Q_LOGGING_CATEGORY(lcAuth, "tavrin.auth")

namespace {

using Json = nlohmann::ordered_json;

// Marks a stored verifier that belongs to a password-recovery request.
const QString recoveryMarker = QStringLiteral("/recovery");

// Transport failures and the 5xx family say nothing about the refresh token: keep the session.
bool isRetryable(const std::exception_ptr &failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const NetworkException &) {
        return true;
    } catch (const AuthException &error) {
        return error.status() && isRetryableAuthStatus(*error.status());
    } catch (...) {
        return false;
    }
}

// Empty values are left out, so an empty redirect adds no redirect_to parameter at all.
QByteArray queryOf(std::initializer_list<std::pair<const char *, QString>> items) {
    rest::Query query;
    for (const auto &[key, value] : items) {
        if (!value.isEmpty()) {
            query.add(QString::fromLatin1(key), value);
        }
    }
    return query.encoded();
}

} // namespace

AuthClient::AuthClient(const BackendHttp &http, Preferences &preferences, SecretStore &secrets,
                       Options options, QObject *parent)
    : QObject(parent)
    , m_http(http)
    , m_preferences(preferences)
    , m_secrets(secrets)
    , m_options(std::move(options)) {
    // An empty storage key falls back to the backend configuration's default, which keys both
    // preferences and secrets.
    if (m_options.storageKey.isEmpty()) {
        m_options.storageKey = m_http.config().defaultStorageKey();
    }
    // The timer is only started by initialize, and only when autoRefresh is set.
    m_tick.setInterval(refreshTick);
    connect(&m_tick, &QTimer::timeout, this, &AuthClient::checkExpiry);
}

AuthClient::~AuthClient() = default;

std::chrono::system_clock::time_point AuthClient::now() const {
    return m_options.clock ? m_options.clock() : std::chrono::system_clock::now();
}

QString AuthClient::preferencesKey() const {
    return QStringLiteral("auth/") + m_options.storageKey;
}

QString AuthClient::verifierKey() const {
    return m_options.storageKey + QStringLiteral("-code-verifier");
}

std::optional<AuthUser> AuthClient::currentUser() const {
    return m_session ? std::optional<AuthUser>(m_session->user) : std::nullopt;
}

// A call arriving during initialization returns at once without waiting for it to finish.
QCoro::Task<> AuthClient::initialize() {
    if (m_initialized || m_initializing) {
        co_return;
    }
    m_initializing = true;
    QPointer<AuthClient> self(this);
    try {
        std::optional<Session> stored = co_await loadStoredSession();
        if (self && stored) {
            m_session = std::move(stored);
            // The bump invalidates any persist or refresh started against an earlier state.
            ++m_generation;
            // Any exception from this refresh is swallowed and logged here, so initialize still
            // completes.
            if (expiresWithinMargin(m_session->expiresAt, now())) {
                // A failure that keeps the session leaves it to the periodic check.
                try {
                    co_await refreshSession();
                } catch (const std::exception &error) {
                    qCDebug(lcAuth) << "refresh at start-up failed:" << error.what();
                }
            }
        }
    } catch (const std::exception &error) {
        qCDebug(lcAuth) << "restoring the session failed:" << error.what();
    } catch (...) {
        qCDebug(lcAuth) << "restoring the session failed";
    }
    if (!self) {
        co_return;
    }
    // Events were suppressed until now; initializedChanged is what triggers the pending
    // subscribers' initial events.
    m_initializing = false;
    m_initialized = true;
    if (m_options.autoRefresh) {
        m_tick.start();
    }
    emit initializedChanged();
}

QCoro::Task<std::optional<Session>> AuthClient::loadStoredSession() {
    const std::optional<QString> text = m_preferences.getString(preferencesKey());
    if (!text) {
        co_return std::nullopt;
    }
    const QByteArray bytes = text->toUtf8();
    // Parsing without exceptions yields a discarded value on bad text, which is not an object, so
    // corrupt bookkeeping is deleted.
    const Json bookkeeping = Json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (!bookkeeping.is_object()) {
        m_preferences.remove(preferencesKey());
        co_return std::nullopt;
    }
    const SecretRead secret = co_await m_secrets.read(m_options.storageKey);
    if (secret.status == SecretRead::Status::Unavailable) {
        // The bookkeeping stays: a later start with the store back restores the session.
        co_return std::nullopt;
    }
    std::optional<Session> session;
    if (secret.status == SecretRead::Status::Found) {
        session = Session::fromStored(bookkeeping, secret.value);
    }
    // Bookkeeping with no secret, or a pair that cannot form a session, is cleared on both sides
    // so the next start finds nothing.
    if (!session) {
        m_preferences.remove(preferencesKey());
        if (secret.status == SecretRead::Status::Found) {
            co_await m_secrets.remove(m_options.storageKey);
        }
    }
    co_return session;
}

// The secret is written before the bookkeeping, so stored bookkeeping always has a secret written
// ahead of it.
QCoro::Task<> AuthClient::persist(Session session, quint64 generation) {
    QPointer<AuthClient> self(this);
    const bool stored = co_await m_secrets.write(m_options.storageKey, session.secret());
    if (!self || generation != m_generation) {
        co_return; // signed out or replaced meanwhile: that change wrote its own state
    }
    if (stored) {
        m_preferences.setString(preferencesKey(), QString::fromStdString(session.bookkeeping().dump()));
    } else {
        // No secret kept, so nothing to restore: the user signs in again next start.
        m_preferences.remove(preferencesKey());
    }
}

// The in-memory session changes synchronously, before persisting; the event fires only if no newer
// change happened while storing.
QCoro::Task<> AuthClient::adoptSession(Session session, AuthEventKind kind) {
    m_session = session;
    const quint64 generation = ++m_generation;
    QPointer<AuthClient> self(this);
    co_await persist(std::move(session), generation);
    if (self && generation == m_generation) {
        emitEvent(kind);
    }
}

// In-memory state, preferences and the SignedOut event happen before any suspension; the secrets
// are removed afterwards.
QCoro::Task<> AuthClient::dropSession() {
    m_session.reset();
    ++m_generation;
    m_preferences.remove(preferencesKey());
    emitEvent(AuthEventKind::SignedOut);
    QPointer<AuthClient> self(this);
    const QString key = m_options.storageKey;
    co_await m_secrets.remove(key);
    if (self) {
        m_codeVerifier.clear();
        co_await m_secrets.remove(verifierKey());
    }
}

// While initializing, events are dropped; subscribers still learn the resulting state from their
// initial event.
void AuthClient::emitEvent(AuthEventKind kind) {
    if (m_initializing) {
        return; // subscribers learn the outcome from their initial event
    }
    emit authStateChanged(AuthEvent{kind, m_session});
}

// Every secret, including the bearer token, is passed along with the request. A non-2xx status
// throws, an empty body yields a null Json, and a body that does not parse as JSON throws.
QCoro::Task<Json> AuthClient::post(QString path, QByteArray query, Json body, QString bearerToken,
                                   QStringList secrets) {
    BackendCall call;
    call.method = QByteArrayLiteral("POST");
    call.url = m_http.url(QStringLiteral("/auth/v1") + path, query);
    call.headers = {{QByteArrayLiteral("Authorization"), bearer(bearerToken)},
                    {QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json;charset=UTF-8")},
                    {QByteArrayLiteral("X-Supabase-Api-Version"), QByteArray(authApiVersion)}};
    call.body = body.is_null() ? QByteArray() : QByteArray::fromStdString(body.dump());
    call.deadline = m_options.requestDeadline;
    secrets.append(bearerToken);
    const HttpResponse response = co_await m_http.send(std::move(call), secrets);
    if (response.status() < 200 || response.status() >= 300) {
        throw authErrorFromResponse(response.status(), response.body, secrets);
    }
    if (response.body.trimmed().isEmpty()) {
        co_return Json();
    }
    Json parsed = Json::parse(response.body.begin(), response.body.end(), nullptr, false);
    if (parsed.is_discarded()) {
        throw AuthException("The auth service answered with something that is not JSON", response.status());
    }
    co_return parsed;
}

// The answer either carries a session, which is adopted immediately, or only a user, in which case
// the flow waits for e-mail confirmation.
QCoro::Task<AuthResponse> AuthClient::signUp(QString email, QString password, Json data, QUrl redirectTo) {
    const QString verifier = generateCodeVerifier();
    const Json body{{"email", email.toStdString()},
                    {"password", password.toStdString()},
                    {"data", data.is_object() ? data : Json::object()},
                    {"code_challenge", codeChallengeS256(verifier).toStdString()},
                    {"code_challenge_method", "s256"}};
    const QString redirect = redirectTo.isEmpty() ? QString() : redirectTo.toString(QUrl::FullyEncoded);
    const QByteArray query = queryOf({{"redirect_to", redirect}});
    const QStringList secrets(password);
    const Json answer =
        co_await post(QStringLiteral("/signup"), query, body, m_http.config().anonKey, secrets);
    AuthResponse result;
    result.session = Session::fromResponse(answer, now());
    if (result.session) {
        result.user = result.session->user;
        co_await adoptSession(*result.session, AuthEventKind::SignedIn);
        co_return result;
    }
    // The user is read from a "user" member when present, otherwise from the answer itself.
    result.user = AuthUser::fromJson(answer.contains("user") ? answer["user"] : answer);
    if (!result.user) {
        throw AuthException("The sign-up answer carried neither a session nor a user");
    }
    // The confirmation link can only be completed with this verifier.
    m_codeVerifier = verifier;
    co_await m_secrets.write(verifierKey(), verifier.toUtf8());
    co_return result;
}

QCoro::Task<AuthResponse> AuthClient::signInWithPassword(QString email, QString password) {
    const Json body{{"email", email.toStdString()}, {"password", password.toStdString()}};
    const QByteArray query = queryOf({{"grant_type", QStringLiteral("password")}});
    const QStringList secrets(password);
    const Json answer =
        co_await post(QStringLiteral("/token"), query, body, m_http.config().anonKey, secrets);
    std::optional<Session> session = Session::fromResponse(answer, now());
    if (!session) {
        throw AuthException("The sign-in answer carried no session");
    }
    co_await adoptSession(*session, AuthEventKind::SignedIn);
    co_return AuthResponse{session, session->user};
}

// The stored verifier is suffixed with the recovery marker, so the later exchange knows to report
// PasswordRecovery.
QCoro::Task<> AuthClient::resetPasswordForEmail(QString email, QUrl redirectTo) {
    const QString verifier = generateCodeVerifier();
    const Json body{{"email", email.toStdString()},
                    {"code_challenge", codeChallengeS256(verifier).toStdString()},
                    {"code_challenge_method", "s256"}};
    const QString redirect = redirectTo.isEmpty() ? QString() : redirectTo.toString(QUrl::FullyEncoded);
    const QByteArray query = queryOf({{"redirect_to", redirect}});
    co_await post(QStringLiteral("/recover"), query, body, m_http.config().anonKey, QStringList());
    m_codeVerifier = verifier + recoveryMarker;
    co_await m_secrets.write(verifierKey(), m_codeVerifier.toUtf8());
}

// The verifier comes from memory first, then from the secret store. For example, "v/recovery"
// gives verifier "v" with recovery true.
QCoro::Task<AuthResponse> AuthClient::exchangeCodeForSession(QString authCode) {
    QString stored = m_codeVerifier;
    if (stored.isEmpty()) {
        const SecretRead read = co_await m_secrets.read(verifierKey());
        if (read.status == SecretRead::Status::Found) {
            stored = QString::fromUtf8(read.value);
        }
    }
    if (stored.isEmpty()) {
        throw AuthException("No code verifier is kept for this exchange; start the e-mail flow again");
    }
    const bool recovery = stored.endsWith(recoveryMarker);
    const QString verifier = recovery ? stored.chopped(recoveryMarker.size()) : stored;
    // One attempt per verifier, whatever its outcome.
    m_codeVerifier.clear();
    co_await m_secrets.remove(verifierKey());
    const Json body{{"auth_code", authCode.toStdString()}, {"code_verifier", verifier.toStdString()}};
    const QByteArray query = queryOf({{"grant_type", QStringLiteral("pkce")}});
    const QStringList secrets{verifier, authCode};
    const Json answer =
        co_await post(QStringLiteral("/token"), query, body, m_http.config().anonKey, secrets);
    std::optional<Session> session = Session::fromResponse(answer, now());
    if (!session) {
        throw AuthException("The code exchange answer carried no session");
    }
    co_await adoptSession(*session, recovery ? AuthEventKind::PasswordRecovery : AuthEventKind::SignedIn);
    co_return AuthResponse{session, session->user};
}

// The logout call is capped at 10 seconds and its errors are only logged; dropSession always runs,
// with or without a session.
QCoro::Task<> AuthClient::signOut() {
    if (m_session) {
        const QString token = m_session->accessToken;
        BackendCall call;
        call.method = QByteArrayLiteral("POST");
        const QByteArray query = queryOf({{"scope", QStringLiteral("local")}});
        call.url = m_http.url(QStringLiteral("/auth/v1/logout"), query);
        call.headers = {{QByteArrayLiteral("Authorization"), bearer(token)},
                        {QByteArrayLiteral("X-Supabase-Api-Version"), QByteArray(authApiVersion)}};
        call.deadline =
            std::min(m_options.requestDeadline, std::chrono::milliseconds(std::chrono::seconds(10)));
        // Revoking on the service is a courtesy: an unreachable service or a token it no longer
        // knows must not keep the session on this device.
        const QStringList secrets(token);
        try {
            const HttpResponse response = co_await m_http.send(std::move(call), secrets);
            if (response.status() >= 300) {
                qCDebug(lcAuth) << "the service did not revoke the session, HTTP" << response.status();
            }
        } catch (const std::exception &error) {
            qCDebug(lcAuth) << "the service could not be told about the sign-out:" << error.what();
        }
    }
    co_await dropSession();
}

// Single-flight refresh: a second caller waits for refreshSettled and then shares the first
// caller's outcome through m_lastRefreshFailure and m_session.
QCoro::Task<Session> AuthClient::refreshSession() {
    QPointer<AuthClient> self(this);
    if (m_refreshing) {
        co_await qCoro(this, &AuthClient::refreshSettled);
        if (!self) {
            throw AuthException("The auth client ended during a refresh");
        }
        if (m_lastRefreshFailure) {
            std::rethrow_exception(m_lastRefreshFailure);
        }
        if (!m_session) {
            throw AuthException("Auth session missing");
        }
        // A copy: QCoro 0.8 moves out of a non-const lvalue given to co_return.
        co_return Session(*m_session);
    }
    if (!m_session) {
        throw AuthException("Auth session missing");
    }
    m_refreshing = true;
    // The generation is captured before the request, so a sign-out or sign-in while the request
    // runs can be detected afterwards.
    const quint64 generation = m_generation;
    const QString refreshToken = m_session->refreshToken;
    const Json body{{"refresh_token", refreshToken.toStdString()}};
    const QByteArray query = queryOf({{"grant_type", QStringLiteral("refresh_token")}});
    const QStringList secrets(refreshToken);
    std::exception_ptr failure;
    std::optional<Session> fresh;
    try {
        const Json answer =
            co_await post(QStringLiteral("/token"), query, body, m_http.config().anonKey, secrets);
        fresh = Session::fromResponse(answer, now());
        if (!fresh) {
            throw AuthException("The refresh answer carried no session");
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        throw AuthException("The auth client ended during a refresh");
    }
    if (generation != m_generation) {
        // Signed out or signed in anew meanwhile: the result belongs to a session that is gone.
        failure = std::make_exception_ptr(AuthException("The session changed during the refresh"));
        fresh.reset();
    }
    if (fresh) {
        co_await adoptSession(*fresh, AuthEventKind::TokenRefreshed);
    } else if (generation == m_generation && !isRetryable(failure)) {
        co_await dropSession();
    }
    // The adopt or drop above may suspend, so the object is checked again before its members are
    // touched.
    if (!self) {
        throw AuthException("The auth client ended during a refresh");
    }
    // The flag is cleared and waiters are woken only once the session is final, so they read the
    // settled m_session.
    m_refreshing = false;
    m_lastRefreshFailure = failure;
    emit refreshSettled();
    if (failure) {
        std::rethrow_exception(failure);
    }
    co_return *fresh;
}

// When the session is close to expiry it is refreshed first; a failed refresh is only logged, and
// the token falls back to the current session's, or the anon key if the session was dropped.
QCoro::Task<QString> AuthClient::requestToken() {
    if (m_session && expiresWithinMargin(m_session->expiresAt, now())) {
        QPointer<AuthClient> self(this);
        try {
            co_await refreshSession();
        } catch (const std::exception &error) {
            qCDebug(lcAuth) << "refresh before a request failed:" << error.what();
        }
        if (!self) {
            co_return QString();
        }
    }
    // Copies: QCoro 0.8 moves out of a non-const lvalue given to co_return.
    const QString token = m_session ? m_session->accessToken : m_http.config().anonKey;
    co_return token;
}

// True means the caller can retry with a new token. For example, no session gives false, and a
// token that differs from the rejected one gives true without any refresh.
QCoro::Task<bool> AuthClient::recoverFromRejection(QString rejectedToken) {
    if (!m_session) {
        co_return false;
    }
    if (m_session->accessToken != rejectedToken) {
        co_return true; // refreshed meanwhile
    }
    QPointer<AuthClient> self(this);
    bool refreshed = false;
    try {
        co_await refreshSession();
        refreshed = true;
    } catch (const std::exception &error) {
        qCDebug(lcAuth) << "refresh after a rejected token failed:" << error.what();
    }
    co_return refreshed &&self &&m_session && m_session->accessToken != rejectedToken;
}

// The delivered flag, shared between the connected handler and the initial delivery, makes the
// first thing a subscriber hears either the initial event or a real one, never the initial event
// after a real one.
void AuthClient::subscribe(QObject *context, std::function<void(const AuthEvent &)> listener) {
    struct Subscriber {
        std::function<void(const AuthEvent &)> listener;
        bool delivered = false;
    };
    auto subscriber = std::make_shared<Subscriber>(Subscriber{std::move(listener)});
    connect(this, &AuthClient::authStateChanged, context, [subscriber](const AuthEvent &event) {
        subscriber->delivered = true;
        subscriber->listener(event);
    });
    QPointer<AuthClient> self(this);
    const auto deliverInitial = [self, subscriber] {
        // An event that came first already told this subscriber where things stand.
        if (!self || subscriber->delivered) {
            return;
        }
        subscriber->delivered = true;
        subscriber->listener(AuthEvent{AuthEventKind::InitialSession, self->m_session});
    };
    if (m_initialized) {
        // Posted as a microtask, so the listener never runs inside subscribe itself.
        postMicrotask(context, deliverInitial);
    } else {
        connect(
            this, &AuthClient::initializedChanged, context,
            [context, deliverInitial] { postMicrotask(context, deliverInitial); }, Qt::SingleShotConnection);
    }
}

// The check is skipped while a refresh is running; the started task is dropped, and
// refreshInBackground catches its errors.
void AuthClient::checkExpiry() {
    if (m_session && !m_refreshing && refreshDueOnTick(m_session->expiresAt, now())) {
        refreshInBackground();
    }
}

QCoro::Task<> AuthClient::refreshInBackground() {
    try {
        co_await refreshSession();
    } catch (const std::exception &error) {
        qCDebug(lcAuth) << "scheduled refresh failed:" << error.what();
    } catch (...) {
        qCDebug(lcAuth) << "scheduled refresh failed";
    }
}

} // namespace tavrin
