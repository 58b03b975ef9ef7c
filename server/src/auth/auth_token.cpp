// The token endpoint: password sign-in, refresh-token rotation and the PKCE code exchange.
#include "auth/auth_service.h"

#include <QUuid>

namespace tavrin::server {

namespace {

// A missing key and a non-string value (number, null, object) both give an empty string, which
// callers treat as an absent field.
QString textField(const Json &body, const char *key) {
    const auto it = body.find(key);
    if (it == body.end() || !it->is_string())
        return {};
    return QString::fromStdString(it->get<std::string>());
}

// A password hash of nothing anyone knows, at the cost real ones are made with: an unknown
// account is checked against it, so that it answers no faster than a wrong password.
constexpr char kStandInHash[] = "$2a$10$fZRiv.EoRghwvi42NPwC8.KpKnWwg8ofpGZi9YL1Ici1VBDmx.UoW";

// Returned for unknown accounts, wrong passwords and empty input alike, so the reply does not tell
// them apart; the failure recording after the job matches on this code.
AuthError invalidCredentials() {
    return AuthError{400, "invalid_credentials", QStringLiteral("Invalid login credentials"), {}, false};
}

} // namespace

// Dispatches on the grant_type query value. Each branch checks its input before any database work
// and builds a job that runs on a worker thread through runJob. A missing or unknown grant ends in
// the final branch. After the job, password failures feed the guess limiters, and a success
// becomes a session reply.
QCoro::Task<HttpReply> AuthService::token(HttpRequest request, Json body, bool modern) {
    const QString grant = request.queryValue(QStringLiteral("grant_type")).value_or(QString());
    std::function<Outcome(PgConnection &)> job;

    if (grant == QLatin1String("password")) {
        const QString email = textField(body, "email").trimmed().toLower();
        const QString password = textField(body, "password");
        // Guessing is limited per client address and per account, so that many addresses
        // cannot share the guesses on one account; only failures count.
        if (m_guessLimiter.exhausted(request.peer, m_gateway.now()) ||
            (!email.isEmpty() && m_accountGuessLimiter.exhausted(email, m_gateway.now())))
            co_return authErrorReply(
                AuthError{
                    429, "over_request_rate_limit", QStringLiteral("Request rate limit reached"), {}, false},
                modern);
        // Input refused here is counted against the client address only, not the account.
        if (email.isEmpty() || password.isEmpty() || hasNul(email) || hasNul(password)) {
            m_guessLimiter.record(request.peer, m_gateway.now());
            co_return authErrorReply(invalidCredentials(), modern);
        }
        const AuthStore store(m_catalog.get()->cryptoSchema());
        // "from (select) one left join" always yields exactly one row, with null user columns when
        // no account matches. coalesce(u.encrypted_password, $3) then still runs crypt against
        // kStandInHash, and "and u.id is not null" forces the match flag false. Column 1 is the
        // match flag, column 2 the confirmation flag.
        const QByteArray checkSql = "select u.id, " +
                                    store.checkPasswordSql("$2", "coalesce(u.encrypted_password, $3)") +
                                    " and u.id is not null, u.email_confirmed_at is not null from (select) "
                                    "one left join auth.users u on u.email = $1";
        // The job captures by value because it runs on another thread after this coroutine
        // suspends.
        job = [=](PgConnection &c) {
            Outcome out;
            c.exec("BEGIN");
            const PgRows rows =
                c.exec(checkSql, {email.toUtf8(), password.toUtf8(), QByteArray(kStandInHash)});
            // PgValue("t") is PostgreSQL's text form of boolean true.
            if (rows.empty() || rows.at(0, 1) != PgValue("t")) {
                out.error = invalidCredentials();
                return out;
            }
            // Confirmation is reported only after the password matched, so this error is not given
            // to someone who lacks the password.
            if (rows.at(0, 2) != PgValue("t")) {
                out.error =
                    AuthError{400, "email_not_confirmed", QStringLiteral("Email not confirmed"), {}, false};
                return out;
            }
            out.session = AuthStore::createSession(c, *rows.at(0, 0), QStringLiteral("password"));
            c.exec("COMMIT");
            return out;
        };
    } else if (grant == QLatin1String("refresh_token")) {
        const QString token = textField(body, "refresh_token");
        if (token.isEmpty())
            co_return authErrorReply(
                AuthError{400, "invalid_request", QStringLiteral("refresh_token required"), {}, true},
                modern);
        // The row is found by hash, matching how createSession stores tokens.
        const QByteArray hash = sha256Hex(token.toUtf8());
        const QByteArray reuse = QByteArray::number(qint64(m_config.refreshReuseInterval.count()));
        job = [=](PgConnection &c) {
            Outcome out;
            c.exec("BEGIN");
            // A token revoked longer than the reuse interval ago loses its child_token. With a 10
            // second interval, a token revoked 30 seconds ago can no longer hand out its child.
            c.exec("update auth.refresh_tokens set child_token = null where child_token is not null "
                   "and revoked_at < now() - make_interval(secs => $1::int)",
                   {reuse});
            // FOR UPDATE locks the row, so two refreshes of one token run one after the other and
            // the second sees revoked_at set. Columns: revoked flag, child token, revoked within
            // the interval.
            const PgRows rows = c.exec("select session_id, user_id, revoked_at is not null, child_token, "
                                       "revoked_at > now() - make_interval(secs => $2::int) "
                                       "from auth.refresh_tokens where token_hash = $1 for update",
                                       {hash, reuse});
            if (rows.empty()) {
                out.error = AuthError{400,
                                      "refresh_token_not_found",
                                      QStringLiteral("Invalid Refresh Token: Refresh Token Not Found"),
                                      {},
                                      false};
                return out;
            }
            const QByteArray sessionId = *rows.at(0, 0);
            const QByteArray userId = *rows.at(0, 1);
            if (rows.at(0, 2) == PgValue("t")) {
                // A retry right after a rotation gets the same new token; anything later is
                // a replay, and the whole session is ended.
                if (rows.at(0, 3) && rows.at(0, 4) == PgValue("t")) {
                    out.session = NewSession{AuthStore::userJson(c, userId).value_or("{}"), sessionId,
                                             *rows.at(0, 3), QStringLiteral("password")};
                    c.exec("COMMIT");
                    return out;
                }
                c.exec("delete from auth.sessions where id = $1::uuid", {sessionId});
                // Committing before returning the error keeps the session deletion.
                c.exec("COMMIT");
                out.error = AuthError{400,
                                      "refresh_token_already_used",
                                      QStringLiteral("Invalid Refresh Token: Already Used"),
                                      {},
                                      false};
                return out;
            }
            NewSession session;
            session.sessionId = sessionId;
            session.refreshToken = randomToken(24);
            session.amrMethod = QStringLiteral("password");
            // The old row keeps the new plain token as child_token, which the retry branch above
            // returns; the new row links back through parent_hash.
            c.exec(
                "update auth.refresh_tokens set revoked_at = now(), child_token = $2 where token_hash = $1",
                {hash, session.refreshToken});
            c.exec("insert into auth.refresh_tokens (token_hash, session_id, user_id, parent_hash) "
                   "values ($1, $2::uuid, $3::uuid, $4)",
                   {sha256Hex(session.refreshToken), sessionId, userId, hash});
            c.exec("update auth.sessions set updated_at = now() where id = $1::uuid", {sessionId});
            session.userJson = AuthStore::userJson(c, userId).value_or("{}");
            out.session = std::move(session);
            c.exec("COMMIT");
            return out;
        };
    } else if (grant == QLatin1String("pkce")) {
        const QString code = textField(body, "auth_code");
        const QString verifier = textField(body, "code_verifier");
        if (code.isEmpty() || verifier.isEmpty())
            co_return authErrorReply(
                validationFailed(
                    QStringLiteral("invalid request: both auth code and code verifier should be non-empty")),
                modern);
        const AuthError notFound{404,
                                 "flow_state_not_found",
                                 QStringLiteral("invalid flow state, no valid flow state found"),
                                 {},
                                 false};
        // A code that does not parse as a UUID gets the same not-found reply without a query, and
        // never reaches the ::uuid cast.
        if (QUuid::fromString(code).isNull())
            co_return authErrorReply(notFound, modern);
        const QByteArray lifetime = QByteArray::number(qint64(m_config.flowStateLifetime.count()));
        job = [=](PgConnection &c) {
            Outcome out;
            c.exec("BEGIN");
            // Only flow states whose auth code has been issued qualify; column 5 is true once
            // created_at is older than the configured lifetime.
            const PgRows rows =
                c.exec("select id, user_id, code_challenge, code_challenge_method, authentication_method, "
                       "created_at < now() - make_interval(secs => $2::int) from auth.flow_state "
                       "where auth_code = $1::uuid and auth_code_issued_at is not null for update",
                       {code.toUtf8(), lifetime});
            if (rows.empty()) {
                out.error = notFound;
                return out;
            }
            if (rows.at(0, 5) == PgValue("t")) {
                // An expired flow state is deleted and committed, so its code cannot be tried
                // again.
                c.exec("delete from auth.flow_state where id = $1::uuid", {*rows.at(0, 0)});
                c.exec("COMMIT");
                out.error = AuthError{422,
                                      "flow_state_expired",
                                      QStringLiteral("invalid flow state, flow state has expired"),
                                      {},
                                      false};
                return out;
            }
            // A wrong verifier leaves the flow state in place.
            if (!verifierMatches(verifier, QString::fromUtf8(*rows.at(0, 2)),
                                 QString::fromUtf8(*rows.at(0, 3)))) {
                out.error =
                    AuthError{400,
                              "bad_code_verifier",
                              QStringLiteral("code challenge does not match previously saved code verifier"),
                              {},
                              false};
                return out;
            }
            // The flow state is deleted before the session is created, so each auth code yields at
            // most one session.
            c.exec("delete from auth.flow_state where id = $1::uuid", {*rows.at(0, 0)});
            const QString method =
                rows.at(0, 4) == PgValue("recovery") ? QStringLiteral("recovery") : QStringLiteral("otp");
            out.session = AuthStore::createSession(c, *rows.at(0, 1), method);
            c.exec("COMMIT");
            return out;
        };
    } else {
        // Any grant other than password, refresh_token or pkce, including a missing one, is
        // refused with 400 before any database work.
        co_return authErrorReply(
            AuthError{400, "invalid_credentials", QStringLiteral("unsupported_grant_type"), {}, false},
            modern);
    }

    const Outcome out = co_await runJob(std::move(job));
    if (out.error) {
        // Only invalid_credentials from the password grant counts as a failed guess;
        // email_not_confirmed does not. The account key is normalized exactly as above.
        if (grant == QLatin1String("password") && out.error->code == "invalid_credentials") {
            m_guessLimiter.record(request.peer, m_gateway.now());
            m_accountGuessLimiter.record(textField(body, "email").trimmed().toLower(), m_gateway.now());
        }
        co_return authErrorReply(*out.error, modern);
    }
    // Every job path that sets no error sets a session, so this dereference is reached only with
    // one.
    co_return sessionReply(*out.session, modern);
}

} // namespace tavrin::server
