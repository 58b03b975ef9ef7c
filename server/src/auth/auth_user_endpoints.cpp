// The endpoints of a signed-in user (user, logout) and the e-mail link target (verify).
#include "auth/auth_service.h"

#include <QUrl>
#include <QUrlQuery>

namespace tavrin::server {

namespace {

// A missing key and a value that is not a string, such as a number or null, both read as an empty
// string.
QString textField(const Json &body, const char *key) {
    const auto it = body.find(key);
    if (it == body.end() || !it->is_string())
        return {};
    return QString::fromStdString(it->get<std::string>());
}

AuthError userGone() {
    return AuthError{
        403, "user_not_found", QStringLiteral("User from sub claim in JWT does not exist"), {}, false};
}

AuthError sessionGone() {
    return AuthError{403,
                     "session_not_found",
                     QStringLiteral("Session from session_id claim in JWT does not exist"),
                     {},
                     false};
}

// A user row and (when the token names one) its session must still exist.
std::optional<AuthError> checkCaller(PgConnection &c, const QByteArray &userId, const QByteArray &sessionId) {
    // The user is checked first, so a token whose user and session are both gone reports
    // user_not_found; an empty session id skips the session check.
    if (c.exec("select 1 from auth.users where id = $1::uuid", {userId}).empty())
        return userGone();
    if (!sessionId.isEmpty() &&
        c.exec("select 1 from auth.sessions where id = $1::uuid", {sessionId}).empty())
        return sessionGone();
    return std::nullopt;
}

// Appends "key=value&..." to the query (PKCE) or the fragment (implicit flow) of a URL.
QString withParams(const QString &base, const QUrlQuery &params, bool inFragment) {
    QUrl url(base);
    if (inFragment) {
        url.setFragment(params.toString(QUrl::FullyEncoded), QUrl::StrictMode);
    } else {
        QUrlQuery query(url);
        for (const auto &[k, v] : params.queryItems(QUrl::FullyEncoded))
            query.addQueryItem(k, v);
        url.setQuery(query);
    }
    return url.toString(QUrl::FullyEncoded);
}

} // namespace

// Handles the link from a mail: it checks type and token, consumes the one-time token in one
// transaction, confirms the address, then answers with a 303 redirect carrying either an auth code
// in the query or session tokens in the fragment. Every failure is a redirect too, with error
// fields.
QCoro::Task<HttpReply> AuthService::verify(HttpRequest request) {
    const QString token = request.queryValue(QStringLiteral("token")).value_or(QString());
    const QString type = request.queryValue(QStringLiteral("type")).value_or(QString());
    const QString redirect = redirectFor(request);
    // The token prefix alone decides where errors go: the query for PKCE links, the fragment for
    // others.
    const bool pkce = token.startsWith(QLatin1String("pkce_"));
    auto redirectReply = [](const QString &location) {
        HttpReply reply;
        reply.status = 303;
        reply.setHeader("Location", location.toUtf8());
        return reply;
    };
    // Values are percent-encoded before they go into the query, so spaces in a description reach
    // the URL encoded.
    auto failure = [&](const QString &error, const QString &code, const QString &description) {
        QUrlQuery params;
        params.addQueryItem(QStringLiteral("error"), QString::fromLatin1(QUrl::toPercentEncoding(error)));
        params.addQueryItem(QStringLiteral("error_code"), QString::fromLatin1(QUrl::toPercentEncoding(code)));
        params.addQueryItem(QStringLiteral("error_description"),
                            QString::fromLatin1(QUrl::toPercentEncoding(description)));
        return redirectReply(withParams(redirect, params, !pkce));
    };
    // Only these three types are accepted; a token of another type is refused before any lookup.
    if (type != QLatin1String("signup") && type != QLatin1String("recovery") &&
        type != QLatin1String("email_change"))
        co_return failure(QStringLiteral("access_denied"), QStringLiteral("validation_failed"),
                          QStringLiteral("Verify requires a verification type"));
    if (token.isEmpty())
        co_return failure(QStringLiteral("access_denied"), QStringLiteral("otp_expired"),
                          QStringLiteral("Email link is invalid or has expired"));

    // Tokens are stored only by hash, so the raw token is hashed to find its row.
    const QByteArray hash = sha256Hex(token.toUtf8());
    // The lifetime goes as whole seconds to make_interval; 3600 means a link older than an hour
    // counts as expired.
    const QByteArray lifetime = QByteArray::number(qint64(m_config.mailLinkLifetime.count()));
    std::function<Outcome(PgConnection &)> job = [=](PgConnection &c) {
        Outcome out;
        c.exec("BEGIN");
        // The fourth column is the expired flag; "for update" makes a second verify of the same
        // token wait until this transaction ends, and by then the row is gone.
        const PgRows rows =
            c.exec("select user_id, flow_state_id, new_email, "
                   "created_at < now() - make_interval(secs => $3::int) "
                   "from auth.one_time_tokens where token_hash = $1 and token_type = $2 for update",
                   {hash, type.toUtf8(), lifetime});
        // An expired row is deleted and committed, so the link keeps failing afterwards; "t" is
        // the database's text for true.
        if (rows.empty() || rows.at(0, 3) == PgValue("t")) {
            c.exec("delete from auth.one_time_tokens where token_hash = $1", {hash});
            c.exec("COMMIT");
            out.error = AuthError{
                403, "otp_expired", QStringLiteral("Email link is invalid or has expired"), {}, false};
            return out;
        }
        const QByteArray userId = *rows.at(0, 0);
        // The token is deleted before anything else, making it single-use even if a later step
        // fails.
        c.exec("delete from auth.one_time_tokens where token_hash = $1", {hash});
        if (type == QLatin1String("email_change")) {
            // Another user with the target address blocks the change; the commit keeps the token
            // deleted.
            const PgValue taken = c.exec("select 1 from auth.users where email = $1 and id <> $2::uuid",
                                         {rows.at(0, 2), userId})
                                      .scalar();
            if (taken) {
                c.exec("COMMIT");
                out.error =
                    AuthError{422,
                              "email_exists",
                              QStringLiteral("A user with this email address has already been registered"),
                              {},
                              false};
                return out;
            }
            c.exec("update auth.users set email = $2, updated_at = now() where id = $1::uuid",
                   {userId, rows.at(0, 2)});
        }
        // coalesce keeps the first confirmation time when the address was already confirmed.
        c.exec("update auth.users set email_confirmed_at = coalesce(email_confirmed_at, now()), updated_at = "
               "now() "
               "where id = $1::uuid",
               {userId});
        // A token tied to a flow state yields an auth code, stamped as issued now; without one a
        // session is made at once, marked "recovery" or "otp".
        if (rows.at(0, 1)) {
            out.location = QString::fromUtf8(c.exec("update auth.flow_state set auth_code_issued_at = now() "
                                                    "where id = $1::uuid returning auth_code",
                                                    {*rows.at(0, 1)})
                                                 .scalar()
                                                 .value_or(QByteArray()));
        } else {
            out.session = AuthStore::createSession(
                c, userId,
                type == QLatin1String("recovery") ? QStringLiteral("recovery") : QStringLiteral("otp"));
        }
        c.exec("COMMIT");
        return out;
    };
    const Outcome out = co_await runJob(std::move(job));
    if (out.error) {
        // An expired or unknown link keeps access_denied; other errors, such as email_exists, are
        // sent as server_error with their own code.
        if (out.error->code == "otp_expired")
            co_return failure(QStringLiteral("access_denied"), QStringLiteral("otp_expired"),
                              out.error->message);
        co_return failure(QStringLiteral("server_error"), QString::fromLatin1(out.error->code),
                          out.error->message);
    }
    // An auth code always goes in the query, whatever the pkce flag said.
    if (!out.location.isEmpty()) {
        QUrlQuery params;
        params.addQueryItem(QStringLiteral("code"), out.location);
        co_return redirectReply(withParams(redirect, params, false));
    }
    // The usual session reply is built and its fields copied into the fragment, so the tokens
    // match what a JSON reply would hold.
    const HttpReply session = sessionReply(*out.session, false);
    const Json body = Json::parse(session.body.constBegin(), session.body.constEnd());
    QUrlQuery params;
    auto add = [&params](const char *key, const QString &value) {
        params.addQueryItem(QLatin1String(key), QString::fromLatin1(QUrl::toPercentEncoding(value)));
    };
    add("access_token", QString::fromStdString(body["access_token"].get<std::string>()));
    add("expires_at", QString::number(body["expires_at"].get<qint64>()));
    add("expires_in", QString::number(body["expires_in"].get<qint64>()));
    add("refresh_token", QString::fromStdString(body["refresh_token"].get<std::string>()));
    add("token_type", QStringLiteral("bearer"));
    add("type", type);
    co_return redirectReply(withParams(redirect, params, true));
}

QCoro::Task<HttpReply> AuthService::logout(HttpRequest request, Caller caller) {
    // No scope means global; anything other than the three names is a validation error.
    const QString scope = request.queryValue(QStringLiteral("scope")).value_or(QStringLiteral("global"));
    if (scope != QLatin1String("global") && scope != QLatin1String("local") &&
        scope != QLatin1String("others"))
        co_return authErrorReply(validationFailed(QStringLiteral("Unsupported logout scope")),
                                 wantsModernErrors(request));
    std::function<Outcome(PgConnection &)> job = [=](PgConnection &c) {
        Outcome out;
        c.exec("BEGIN");
        // A caller without a session id loses all sessions of the user, whatever scope was asked.
        if (scope == QLatin1String("global") || caller.sessionId.isEmpty())
            c.exec("delete from auth.sessions where user_id = $1::uuid", {caller.userId});
        else if (scope == QLatin1String("local"))
            c.exec("delete from auth.sessions where id = $1::uuid", {caller.sessionId});
        else
            c.exec("delete from auth.sessions where user_id = $1::uuid and id <> $2::uuid",
                   {caller.userId, caller.sessionId});
        c.exec("COMMIT");
        return out;
    };
    const Outcome out = co_await runJob(std::move(job));
    if (out.error)
        co_return authErrorReply(*out.error, wantsModernErrors(request));
    HttpReply reply;
    // Success is 204 with no body, also when no rows were deleted.
    reply.status = 204;
    co_return reply;
}

// Checks that the caller's user and session still exist, then returns the stored user JSON, or
// "{}" when none comes back.
QCoro::Task<HttpReply> AuthService::getUser(Caller caller, bool modern) {
    std::function<Outcome(PgConnection &)> job = [=](PgConnection &c) {
        Outcome out;
        out.error = checkCaller(c, caller.userId, caller.sessionId);
        if (!out.error)
            out.userJson = AuthStore::userJson(c, caller.userId).value_or("{}");
        return out;
    };
    const Outcome out = co_await runJob(std::move(job));
    if (out.error)
        co_return authErrorReply(*out.error, modern);
    co_return jsonReply(200, Json::parse(out.userJson.constBegin(), out.userJson.constEnd(), nullptr, false));
}

QCoro::Task<HttpReply> AuthService::updateUser(HttpRequest request, Json body, Caller caller, bool modern) {
    // Presence of the key decides; a non-string password reads as empty and fails
    // checkNewPassword.
    const bool changesPassword = body.contains("password");
    const QString password = textField(body, "password");
    if (changesPassword) {
        if (auto error = checkNewPassword(password))
            co_return authErrorReply(*error, modern);
    }
    std::optional<Json> data;
    // Null data is the same as no data; any other non-object is refused.
    if (const auto it = body.find("data"); it != body.end() && !it->is_null()) {
        if (!it->is_object())
            co_return authErrorReply(validationFailed(QStringLiteral("data must be an object")), modern);
        data = *it;
    }
    QString newEmail;
    // An empty email string is treated as no change.
    if (body.contains("email") && !textField(body, "email").isEmpty()) {
        auto email = normaliseEmail(textField(body, "email"));
        if (auto *error = std::get_if<AuthError>(&email))
            co_return authErrorReply(*error, modern);
        newEmail = std::get<QString>(email);
    }
    auto pkce = readPkce(body);
    if (auto *error = std::get_if<AuthError>(&pkce))
        co_return authErrorReply(*error, modern);
    // Throttling is applied before the database shows whether the address actually differs.
    if (!newEmail.isEmpty()) {
        if (auto error = throttleMail(newEmail))
            co_return authErrorReply(*error, modern);
    }
    // The link is built even without a new address; it is only issued inside the job when the
    // address changes.
    MailLink link = mailLink(QStringLiteral("email_change"), newEmail, redirectFor(request),
                             std::get<std::optional<PkceRequest>>(pkce));
    link.newEmail = newEmail;
    const AuthStore store(m_catalog.get()->cryptoSchema());
    // The password is passed as parameter $2 and hashed or compared by SQL from the crypto schema,
    // not in this process.
    const QByteArray samePasswordSql = "select " + store.checkPasswordSql("$2", "encrypted_password") +
                                       " from auth.users where id = $1::uuid";
    const QByteArray setPasswordSql =
        "update auth.users set encrypted_password = " + store.hashPasswordSql("$2") +
        ", updated_at = now() where id = $1::uuid";

    std::function<Outcome(PgConnection &)> job = [=](PgConnection &c) {
        Outcome out;
        c.exec("BEGIN");
        out.error = checkCaller(c, caller.userId, caller.sessionId);
        if (out.error)
            return out;
        if (changesPassword) {
            // Setting the current password again is refused with same_password before anything is
            // written.
            if (c.exec(samePasswordSql, {caller.userId, password.toUtf8()}).scalar() == PgValue("t")) {
                out.error =
                    AuthError{422,
                              "same_password",
                              QStringLiteral("New password should be different from the old password."),
                              {},
                              false};
                return out;
            }
            c.exec(setPasswordSql, {caller.userId, password.toUtf8()});
            // Whoever else holds a session of this account (perhaps the reason for the
            // change) is signed out; the session that made the change stays.
            c.exec("delete from auth.sessions where user_id = $1::uuid and id::text <> $2",
                   {caller.userId, caller.sessionId});
        }
        if (data) {
            // Keys are merged one by one; a key set to null is removed.
            c.exec("update auth.users set raw_user_meta_data = (raw_user_meta_data || $2::jsonb) - "
                   "array(select key from jsonb_each($2::jsonb) where value = 'null'::jsonb), updated_at = "
                   "now() "
                   "where id = $1::uuid",
                   {caller.userId, toBytes(*data)});
        }
        if (!newEmail.isEmpty()) {
            const PgRows current =
                c.exec("select email from auth.users where id = $1::uuid", {caller.userId});
            // Asking for the address the user already has issues nothing and reports no error.
            if (current.at(0, 0) != PgValue(newEmail.toUtf8())) {
                // The current address differs, so any row found belongs to another user.
                if (c.exec("select 1 from auth.users where email = $1", {newEmail.toUtf8()}).scalar()) {
                    out.error = AuthError{
                        422,
                        "email_exists",
                        QStringLiteral("A user with this email address has already been registered"),
                        {},
                        false};
                    return out;
                }
                // The address is not changed here; the link carries the new address until it is
                // verified.
                AuthStore::issueMailLink(c, caller.userId, link);
            }
        }
        // Read inside the transaction, so the reply shows the new metadata and password time but
        // the old address.
        out.userJson = AuthStore::userJson(c, caller.userId).value_or("{}");
        c.exec("COMMIT");
        return out;
    };
    const Outcome out = co_await runJob(std::move(job));
    if (out.error)
        co_return authErrorReply(*out.error, modern);
    HttpReply reply =
        jsonReply(200, Json::parse(out.userJson.constBegin(), out.userJson.constEnd(), nullptr, false));
    // Only callers asking for the modern API get the version header.
    if (modern)
        reply.setHeader("X-Supabase-Api-Version", "2024-01-01");
    co_return reply;
}

} // namespace tavrin::server
