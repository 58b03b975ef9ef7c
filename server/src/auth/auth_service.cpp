/*
 * Serves the auth endpoints. handle routes each request by sub-path and method after the per-peer
 * rate limit, the API-key check and JSON parsing, then passes it to a coroutine per endpoint.
 * Database work runs as a job on the connection pool through runJob, which turns a database
 * failure into a 500, or into a 422 on a unique violation. Mail for sign-up and recovery is
 * throttled per address and described by a MailLink built from the configured outbox and public
 * address. A successful sign-in becomes a signed access token plus a refresh token in
 * sessionReply.
 */
#include "auth/auth_service.h"

#include "http/json_input.h"

#include <QDateTime>
#include <QUuid>

namespace tavrin::server {

namespace {

// A missing key and a non-string value both give an empty string, the same as an empty value.
QString textField(const Json &body, const char *key) {
    const auto it = body.find(key);
    if (it == body.end() || !it->is_string())
        return {};
    return QString::fromStdString(it->get<std::string>());
}

AuthError unexpected() {
    return AuthError{
        500, "unexpected_failure", QStringLiteral("Unexpected failure, please check server logs"), {}, false};
}

// The length check rejects the braced form that QUuid also parses, so only the plain 36-character
// form passes.
bool isUuid(const QString &text) {
    return !QUuid::fromString(text).isNull() && text.size() == 36;
}

} // namespace

// Each limiter takes its count and its window in seconds from the configuration.
AuthService::AuthService(const ServerConfig &config, const ApiGateway &gateway, PgPool &pool,
                         const CatalogStore &catalog)
    : m_config(config)
    , m_gateway(gateway)
    , m_pool(pool)
    , m_catalog(catalog)
    , m_ipLimiter(config.ipRequestLimit, config.ipRequestWindow.count())
    , m_guessLimiter(config.passwordGuessLimit, config.passwordGuessWindow.count())
    , m_accountGuessLimiter(config.passwordGuessLimitPerAccount, config.passwordGuessWindow.count())
    , m_mailThrottle(config.mailInterval.count()) {}

// When the pool delivers a value, the job's own Outcome comes back unchanged, including any error
// the job set itself.
QCoro::Task<AuthService::Outcome> AuthService::runJob(std::function<Outcome(PgConnection &)> job) {
    const DbResult<Outcome> result = co_await m_pool.run<Outcome>(std::move(job));
    if (result.value)
        co_return *result.value;
    Outcome failed;
    failed.error = unexpected();
    // A unique violation (SQLSTATE 23505) is reported as an already registered user; any other
    // failure stays the generic 500.
    if (result.error && result.error->sqlstate == "23505")
        failed.error =
            AuthError{422, "user_already_exists", QStringLiteral("User already registered"), {}, false};
    // Only the server log gets the SQLSTATE and message; the client sees the generic text.
    if (result.error)
        qWarning("auth: database failure %s: %s", result.error->sqlstate.constData(),
                 result.error->message.constData());
    co_return failed;
}

QCoro::Task<HttpReply> AuthService::handle(HttpRequest request, QString subPath) {
    // Computed first so that even 429 and 404 replies use the requested error format.
    const bool modern = wantsModernErrors(request);
    // E-mail links are opened by a browser without any key.
    if (subPath == QLatin1String("verify") && request.method == "GET") {
        if (!m_ipLimiter.allow(QStringLiteral("verify|") + request.peer, m_gateway.now()))
            co_return authErrorReply(
                AuthError{
                    429, "over_request_rate_limit", QStringLiteral("Request rate limit reached"), {}, false},
                modern);
        co_return co_await verify(std::move(request));
    }
    // The API key is checked before rate limiting and body parsing, so a refused request never
    // reaches the limiter.
    if (auto refusal = m_gateway.checkApiKey(request))
        co_return *refusal;

    const bool limited = subPath == QLatin1String("signup") || subPath == QLatin1String("token") ||
                         subPath == QLatin1String("recover");
    if (limited && !m_ipLimiter.allow(subPath + QLatin1Char('|') + request.peer, m_gateway.now()))
        co_return authErrorReply(
            AuthError{
                429, "over_request_rate_limit", QStringLiteral("Request rate limit reached"), {}, false},
            modern);

    // Bodies are parsed only for POST and PUT. An empty or whitespace-only body leaves an empty
    // object, while invalid JSON or a non-object such as an array is a 400 bad_json.
    Json body = Json::object();
    if (request.method == "POST" || request.method == "PUT") {
        if (!request.body.trimmed().isEmpty()) {
            auto parsed = parseClientJson(request.body);
            if (parsed)
                body = std::move(*parsed);
            if (!parsed || !body.is_object())
                co_return authErrorReply(
                    AuthError{
                        400, "bad_json", QStringLiteral("Could not parse request body as JSON"), {}, false},
                    modern);
        }
    }

    // Health needs the API key but no user token.
    if (subPath == QLatin1String("signup") && request.method == "POST")
        co_return co_await signup(std::move(request), std::move(body), modern);
    if (subPath == QLatin1String("token") && request.method == "POST")
        co_return co_await token(std::move(request), std::move(body), modern);
    if (subPath == QLatin1String("recover") && request.method == "POST")
        co_return co_await recover(std::move(request), std::move(body), modern);
    if (subPath == QLatin1String("health") && request.method == "GET")
        co_return jsonReply(200,
                            Json{{"version", "tavrin"}, {"name", "GoTrue"}, {"description", "local auth"}});

    // An unknown sub-path gets 404 before any token check; logout and user with a wrong method get
    // 405 only after the token passes.
    const bool userEndpoint = subPath == QLatin1String("logout") || subPath == QLatin1String("user");
    if (!userEndpoint)
        co_return authErrorReply(AuthError{404, "not_found", QStringLiteral("Not Found"), {}, false}, modern);
    auto caller = requireUser(request);
    if (auto *error = std::get_if<AuthError>(&caller))
        co_return authErrorReply(*error, modern);
    const Caller who = std::get<Caller>(caller);
    if (subPath == QLatin1String("logout") && request.method == "POST")
        co_return co_await logout(std::move(request), who);
    if (subPath == QLatin1String("user") && request.method == "GET")
        co_return co_await getUser(who, modern);
    if (subPath == QLatin1String("user") && request.method == "PUT")
        co_return co_await updateUser(std::move(request), std::move(body), who, modern);
    co_return authErrorReply(
        AuthError{405, "method_not_allowed", QStringLiteral("Method Not Allowed"), {}, false}, modern);
}

// Accepts only an explicit Bearer token. A missing one is a 401; a token that fails verification
// is a 403 bad_jwt whose detail names expiry, a bad signature, or otherwise a malformed token; a
// sub that is not a plain UUID is also a 403.
std::variant<AuthService::Caller, AuthError> AuthService::requireUser(const HttpRequest &request) const {
    const QByteArray token = ApiGateway::explicitBearer(request);
    if (token.isEmpty())
        return AuthError{
            401, "no_authorization", QStringLiteral("This endpoint requires a Bearer token"), {}, false};
    const JwtCheck check = m_gateway.verify(token);
    if (!check.ok()) {
        const QString detail =
            check.fault == JwtFault::Expired ? QStringLiteral("token has invalid claims: token is expired")
            : check.fault == JwtFault::BadSignature ? QStringLiteral("signature is invalid")
                                                    : QStringLiteral("token is malformed");
        return AuthError{403,
                         "bad_jwt",
                         QStringLiteral("invalid JWT: unable to parse or verify signature, ") + detail,
                         {},
                         false};
    }
    const auto sub = check.claims.find("sub");
    if (sub == check.claims.end() || !sub->is_string() ||
        !isUuid(QString::fromStdString(sub->get<std::string>())))
        return AuthError{403, "bad_jwt", QStringLiteral("invalid claim: missing sub claim"), {}, false};
    Caller caller;
    caller.userId = QByteArray::fromStdString(sub->get<std::string>());
    // session_id is optional; when it is absent or not a UUID, sessionId keeps the default of
    // Caller.
    const auto session = check.claims.find("session_id");
    if (session != check.claims.end() && session->is_string() &&
        isUuid(QString::fromStdString(session->get<std::string>())))
        caller.sessionId = QByteArray::fromStdString(session->get<std::string>());
    return caller;
}

// The stored user JSON supplies the token's sub, email and metadata. exp and expires_at are now
// plus the configured lifetime; with now at 1000 and a lifetime of 3600, both are 4600 and
// expires_in is 3600.
HttpReply AuthService::sessionReply(const NewSession &session, bool modern) const {
    const Json user = Json::parse(session.userJson.constBegin(), session.userJson.constEnd(), nullptr, false);
    const qint64 now = m_gateway.now();
    const qint64 expiresIn = m_config.accessTokenLifetime.count();
    const Json claims = {
        {"aud", "authenticated"},
        {"exp", now + expiresIn},
        {"iat", now},
        {"iss", (m_config.publicUrl + QStringLiteral("/auth/v1")).toStdString()},
        {"sub", user.value("id", std::string())},
        {"email", user.value("email", std::string())},
        {"phone", ""},
        {"app_metadata", user.value("app_metadata", Json::object())},
        {"user_metadata", user.value("user_metadata", Json::object())},
        {"role", "authenticated"},
        {"aal", "aal1"},
        {"amr", Json::array({Json{{"method", session.amrMethod.toStdString()}, {"timestamp", now}}})},
        {"session_id", session.sessionId.toStdString()},
        {"is_anonymous", false},
    };
    const Json body = {
        {"access_token", m_gateway.sign(claims).toStdString()},
        {"token_type", "bearer"},
        {"expires_in", expiresIn},
        {"expires_at", now + expiresIn},
        {"refresh_token", session.refreshToken.toStdString()},
        {"user", user},
    };
    HttpReply reply = jsonReply(200, body);
    if (modern)
        reply.setHeader("X-Supabase-Api-Version", "2024-01-01");
    return reply;
}

// A refused or empty redirect_to falls back to the configured site URL without any error.
QString AuthService::redirectFor(const HttpRequest &request) const {
    const QString asked = request.queryValue(QStringLiteral("redirect_to")).value_or(QString());
    if (!asked.isEmpty() && redirectAllowed(asked, m_config.siteUrl, m_config.redirectAllowList))
        return asked;
    return m_config.siteUrl;
}

// Only assembles the fields; the link is issued later inside the database job by
// AuthStore::issueMailLink.
MailLink AuthService::mailLink(const QString &type, const QString &address, const QString &redirect,
                               std::optional<PkceRequest> pkce) const {
    MailLink link;
    link.outboxDir = m_config.outboxDir;
    link.verifyUrl = m_config.publicUrl + QStringLiteral("/auth/v1/verify");
    link.redirectTo = redirect;
    link.tokenType = type;
    link.address = address;
    link.pkce = std::move(pkce);
    return link;
}

// reserve gives the seconds still to wait; zero or less lets the mail go, and a wait of 42 becomes
// a 429 saying "after 42 seconds".
std::optional<AuthError> AuthService::throttleMail(const QString &address) {
    const qint64 wait = m_mailThrottle.reserve(address, m_gateway.now());
    if (wait <= 0)
        return std::nullopt;
    return AuthError{
        429,
        "over_email_send_rate_limit",
        QStringLiteral("For security purposes, you can only request this after %1 seconds.").arg(wait),
        {},
        false};
}

// Validation runs in order (e-mail, then password, then PKCE), and the first failure answers. A
// "data" member that is not an object is ignored and the user metadata stays empty.
QCoro::Task<HttpReply> AuthService::signup(HttpRequest request, Json body, bool modern) {
    auto email = normaliseEmail(textField(body, "email"));
    if (auto *error = std::get_if<AuthError>(&email))
        co_return authErrorReply(*error, modern);
    const QString address = std::get<QString>(email);
    const QString password = textField(body, "password");
    if (auto error = checkNewPassword(password))
        co_return authErrorReply(*error, modern);
    auto pkce = readPkce(body);
    if (auto *error = std::get_if<AuthError>(&pkce))
        co_return authErrorReply(*error, modern);
    Json data = Json::object();
    if (const auto it = body.find("data"); it != body.end() && it->is_object())
        data = *it;
    const bool autoConfirm = m_config.autoConfirm;
    // Checked only where a mail really goes out: a made-up answer for a confirmed address
    // sends none.
    MailThrottle *throttle = &m_mailThrottle;
    // The time is taken before the job is queued, so the throttle uses the request's time, not the
    // time the pool reaches the job.
    const qint64 now = m_gateway.now();
    auto mailWait = [throttle, address, now]() -> std::optional<AuthError> {
        const qint64 wait = throttle->reserve(address, now);
        if (wait <= 0)
            return std::nullopt;
        return AuthError{
            429,
            "over_email_send_rate_limit",
            QStringLiteral("For security purposes, you can only request this after %1 seconds.").arg(wait),
            {},
            false};
    };
    const MailLink link = mailLink(QStringLiteral("signup"), address, redirectFor(request),
                                   std::get<std::optional<PkceRequest>>(pkce));
    const AuthStore store(m_catalog.get()->cryptoSchema());
    // The password is hashed inside the database by the SQL that AuthStore builds for parameter
    // $2. $4 sets email_confirmed_at to now() only with auto-confirm; otherwise it stays null.
    const QByteArray insertSql =
        "insert into auth.users (email, encrypted_password, raw_app_meta_data, raw_user_meta_data, "
        "email_confirmed_at) values ($1, " +
        store.hashPasswordSql("$2") +
        ", '{\"provider\":\"email\",\"providers\":[\"email\"]}'::jsonb, $3::jsonb, "
        "case when $4::boolean then now() end) returning id";

    std::function<Outcome(PgConnection &)> job = [=](PgConnection &c) {
        Outcome out;
        c.exec("BEGIN");
        // "for update" locks an existing row, so concurrent sign-ups for the same address wait for
        // this transaction.
        const PgRows existing =
            c.exec("select id, email_confirmed_at is not null from auth.users where email = $1 for update",
                   {address.toUtf8()});
        // For an existing address: with auto-confirm it is refused with 422; without it, a
        // confirmed account gets the marker; an unconfirmed one gets a fresh mail link and its
        // user JSON, as if it were signing up again.
        if (!existing.empty()) {
            const bool confirmed = existing.at(0, 1) == PgValue("t");
            if (autoConfirm || confirmed) {
                c.exec("ROLLBACK");
                if (autoConfirm) {
                    out.error = AuthError{
                        422, "user_already_exists", QStringLiteral("User already registered"), {}, false};
                    return out;
                }
                // Without auto-confirm an existing account is not revealed: a made-up user
                // with no identities comes back, as for a fresh sign-up.
                out.userJson = "fake";
                return out;
            }
            const QByteArray id = *existing.at(0, 0);
            if ((out.error = mailWait()))
                return out;
            AuthStore::issueMailLink(c, id, link);
            out.userJson = AuthStore::userJson(c, id).value_or("{}");
            c.exec("COMMIT");
            return out;
        }
        // A new row is created; with auto-confirm the user signs in at once with amr method
        // "password", otherwise a confirmation mail link is issued.
        const QByteArray id = *c.exec(insertSql, {address.toUtf8(), password.toUtf8(), toBytes(data),
                                                  autoConfirm ? QByteArray("true") : QByteArray("false")})
                                   .scalar();
        if (autoConfirm) {
            out.session = AuthStore::createSession(c, id, QStringLiteral("password"));
        } else {
            if ((out.error = mailWait()))
                return out;
            AuthStore::issueMailLink(c, id, link);
            out.userJson = AuthStore::userJson(c, id).value_or("{}");
        }
        c.exec("COMMIT");
        return out;
    };
    const Outcome out = co_await runJob(std::move(job));
    if (out.error)
        co_return authErrorReply(*out.error, modern);
    if (out.session)
        co_return sessionReply(*out.session, modern);
    // Mimics a fresh unconfirmed sign-up, with a random id, current timestamps and no identities,
    // so a confirmed address cannot be told apart.
    if (out.userJson == "fake") {
        const QString stamp = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
        const Json fake = {
            {"id", QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString()},
            {"aud", "authenticated"},
            {"role", "authenticated"},
            {"email", address.toStdString()},
            {"phone", ""},
            {"confirmation_sent_at", stamp.toStdString()},
            {"app_metadata", Json{{"provider", "email"}, {"providers", Json::array({"email"})}}},
            {"user_metadata", Json::object()},
            {"identities", Json::array()},
            {"created_at", stamp.toStdString()},
            {"updated_at", stamp.toStdString()},
            {"is_anonymous", false}};
        co_return jsonReply(200, fake);
    }
    // userJson falls back to "{}" when no user row is found; parsing does not throw.
    co_return jsonReply(200, Json::parse(out.userJson.constBegin(), out.userJson.constEnd(), nullptr, false));
}

// The throttle is checked before any database work, so known and unknown addresses are throttled
// alike.
QCoro::Task<HttpReply> AuthService::recover(HttpRequest request, Json body, bool modern) {
    auto email = normaliseEmail(textField(body, "email"));
    if (auto *error = std::get_if<AuthError>(&email))
        co_return authErrorReply(*error, modern);
    const QString address = std::get<QString>(email);
    auto pkce = readPkce(body);
    if (auto *error = std::get_if<AuthError>(&pkce))
        co_return authErrorReply(*error, modern);
    if (auto error = throttleMail(address))
        co_return authErrorReply(*error, modern);
    const MailLink link = mailLink(QStringLiteral("recovery"), address, redirectFor(request),
                                   std::get<std::optional<PkceRequest>>(pkce));
    std::function<Outcome(PgConnection &)> job = [=](PgConnection &c) {
        c.exec("BEGIN");
        const PgValue id = c.exec("select id from auth.users where email = $1", {address.toUtf8()}).scalar();
        // Unknown addresses get the same answer, so accounts cannot be probed.
        if (id)
            AuthStore::issueMailLink(c, *id, link);
        c.exec("COMMIT");
        return Outcome{};
    };
    const Outcome out = co_await runJob(std::move(job));
    if (out.error)
        co_return authErrorReply(*out.error, modern);
    // An empty object is returned whether or not the address exists.
    HttpReply reply = jsonReply(200, Json::object());
    if (modern)
        reply.setHeader("X-Supabase-Api-Version", "2024-01-01");
    co_return reply;
}

} // namespace tavrin::server
