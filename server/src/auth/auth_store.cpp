/*
 * Builds the database side of sessions and e-mail links on a connection whose transaction the
 * caller manages. Password hashing and checking come back as SQL fragments, so the database
 * computes bcrypt inside the caller's own statement. userJson renders one user as protocol JSON in
 * a single query. createSession and the token endpoint use it after writing session rows.
 * issueMailLink stores a hashed one-time token, optionally tied to a PKCE flow-state row, then
 * renders the verify URL and writes the mail, throwing if the outbox write fails.
 */
#include "auth/auth_store.h"

#include "mail/outbox.h"
#include "rest/catalog.h"

#include <QUrlQuery>

namespace tavrin::server {

namespace {

// The CTE adds pending_email, the new_email of the user's newest email_change token. Each
// timestamp is rendered in UTC with microseconds and a Z suffix. json_strip_nulls drops null keys,
// so an unconfirmed user has no email_confirmed_at and new_email only appears while a change is
// pending. An unknown id yields zero rows.
const char *const kUserJsonSql = R"SQL(
with ts as (
  select u.*,
         (select t.new_email from auth.one_time_tokens t
           where t.user_id = u.id and t.token_type = 'email_change'
           order by t.created_at desc limit 1) as pending_email
    from auth.users u where u.id = $1::uuid)
select json_strip_nulls(json_build_object(
  'id', ts.id,
  'aud', 'authenticated',
  'role', 'authenticated',
  'email', coalesce(ts.email, ''),
  'email_confirmed_at', to_char(ts.email_confirmed_at at time zone 'UTC', 'YYYY-MM-DD"T"HH24:MI:SS.US"Z"'),
  'phone', '',
  'confirmation_sent_at', to_char(ts.confirmation_sent_at at time zone 'UTC', 'YYYY-MM-DD"T"HH24:MI:SS.US"Z"'),
  'confirmed_at', to_char(ts.email_confirmed_at at time zone 'UTC', 'YYYY-MM-DD"T"HH24:MI:SS.US"Z"'),
  'recovery_sent_at', to_char(ts.recovery_sent_at at time zone 'UTC', 'YYYY-MM-DD"T"HH24:MI:SS.US"Z"'),
  'new_email', ts.pending_email,
  'last_sign_in_at', to_char(ts.last_sign_in_at at time zone 'UTC', 'YYYY-MM-DD"T"HH24:MI:SS.US"Z"'),
  'app_metadata', ts.raw_app_meta_data,
  'user_metadata', ts.raw_user_meta_data,
  'identities', json_build_array(json_build_object(
     'identity_id', ts.identity_id,
     'id', ts.id,
     'user_id', ts.id,
     'identity_data', json_build_object('email', ts.email, 'email_verified', ts.email_confirmed_at is not null,
                                        'phone_verified', false, 'sub', ts.id),
     'provider', 'email',
     'last_sign_in_at', to_char(ts.last_sign_in_at at time zone 'UTC', 'YYYY-MM-DD"T"HH24:MI:SS.US"Z"'),
     'created_at', to_char(ts.created_at at time zone 'UTC', 'YYYY-MM-DD"T"HH24:MI:SS.US"Z"'),
     'updated_at', to_char(ts.updated_at at time zone 'UTC', 'YYYY-MM-DD"T"HH24:MI:SS.US"Z"'),
     'email', ts.email)),
  'created_at', to_char(ts.created_at at time zone 'UTC', 'YYYY-MM-DD"T"HH24:MI:SS.US"Z"'),
  'updated_at', to_char(ts.updated_at at time zone 'UTC', 'YYYY-MM-DD"T"HH24:MI:SS.US"Z"'),
  'is_anonymous', false))::text
  from ts
)SQL";

} // namespace

// Returns SQL text, not a hash: param is a placeholder such as "$2", hashed by crypt() with a
// fresh bcrypt ('bf') salt at cost 10 when the statement runs. The schema name goes through
// quoteIdent before being spliced in.
QByteArray AuthStore::hashPasswordSql(const QByteArray &param) const {
    const QByteArray schema = quoteIdent(m_crypto);
    return schema + ".crypt(" + param + "::text, " + schema + ".gen_salt('bf', 10))";
}

// crypt(password, stored) reuses the salt and cost embedded in the stored hash, so equality means
// a match; coalesce turns a null comparison into false.
QByteArray AuthStore::checkPasswordSql(const QByteArray &param, const QByteArray &column) const {
    return "coalesce(" + column + " = " + quoteIdent(m_crypto) + ".crypt(" + param + "::text, " + column +
           "), false)";
}

std::optional<QByteArray> AuthStore::userJson(PgConnection &c, const QByteArray &userId) {
    const PgRows rows = c.exec(kUserJsonSql, {userId});
    if (rows.empty())
        return std::nullopt;
    // The query returns one text column holding the whole user object.
    return rows.scalar();
}

NewSession AuthStore::createSession(PgConnection &c, const QByteArray &userId, const QString &amrMethod) {
    NewSession s;
    s.amrMethod = amrMethod;
    // Falls back to an empty id if the insert returns no row.
    s.sessionId = c.exec("insert into auth.sessions (user_id) values ($1::uuid) returning id", {userId})
                      .scalar()
                      .value_or(QByteArray());
    s.refreshToken = randomToken(24);
    // Only the SHA-256 hex of the refresh token is stored; the plain token leaves only through the
    // returned NewSession, and lookups hash the presented value.
    c.exec(
        "insert into auth.refresh_tokens (token_hash, session_id, user_id) values ($1, $2::uuid, $3::uuid)",
        {sha256Hex(s.refreshToken), s.sessionId, userId});
    c.exec("update auth.users set last_sign_in_at = now() where id = $1::uuid", {userId});
    // "{}" stands in if the user row is no longer there.
    s.userJson = userJson(c, userId).value_or("{}");
    return s;
}

void AuthStore::issueMailLink(PgConnection &c, const QByteArray &userId, const MailLink &link) {
    QByteArray token = randomToken(24);
    PgValue flowId;
    // With PKCE the flow_state row keeps the challenge, its method and the link type; its id is
    // saved on the token row, and without PKCE flowId stays a null value.
    if (link.pkce) {
        flowId = c.exec("insert into auth.flow_state (user_id, code_challenge, code_challenge_method, "
                        "authentication_method) values ($1::uuid, $2, $3, $4) returning id",
                        {userId, link.pkce->challenge.toUtf8(), link.pkce->method.toUtf8(),
                         link.tokenType.toUtf8()})
                     .scalar();
        // The prefix is added before hashing, so the stored hash covers the prefixed token.
        token = "pkce_" + token;
    }
    // Only the newest link of a kind stays valid.
    c.exec("delete from auth.one_time_tokens where user_id = $1::uuid and token_type = $2",
           {userId, link.tokenType.toUtf8()});
    c.exec("insert into auth.one_time_tokens (token_hash, user_id, token_type, flow_state_id, new_email) "
           "values ($1, $2::uuid, $3, $4::uuid, $5)",
           {sha256Hex(token), userId, link.tokenType.toUtf8(), flowId,
            link.newEmail.isEmpty() ? PgValue() : PgValue(link.newEmail.toUtf8())});
    // Only recovery and signup stamp a sent time; email_change stamps none.
    if (link.tokenType == QLatin1String("recovery"))
        c.exec("update auth.users set recovery_sent_at = now() where id = $1::uuid", {userId});
    else if (link.tokenType == QLatin1String("signup"))
        c.exec("update auth.users set confirmation_sent_at = now() where id = $1::uuid", {userId});

    QUrlQuery query;
    query.addQueryItem(QStringLiteral("token"), QString::fromLatin1(token));
    query.addQueryItem(QStringLiteral("type"), link.tokenType);
    // redirect_to is percent-encoded first and the whole query is then rendered FullyEncoded.
    if (!link.redirectTo.isEmpty())
        query.addQueryItem(QStringLiteral("redirect_to"),
                           QString::fromLatin1(QUrl::toPercentEncoding(link.redirectTo)));
    const QString url = link.verifyUrl + QLatin1Char('?') + query.toString(QUrl::FullyEncoded);

    Mail mail;
    mail.to = link.address;
    mail.kind = link.tokenType;
    QString action;
    // Any type other than recovery or email_change gets the signup wording.
    if (link.tokenType == QLatin1String("recovery")) {
        mail.subject = QStringLiteral("Reset Your Password");
        action = QStringLiteral("Follow this link to reset the password for your user:");
    } else if (link.tokenType == QLatin1String("email_change")) {
        mail.subject = QStringLiteral("Confirm Email Change");
        action = QStringLiteral("Follow this link to confirm the update of your email:");
    } else {
        mail.subject = QStringLiteral("Confirm Your Signup");
        action = QStringLiteral("Follow this link to confirm your user:");
    }
    mail.text = action + QStringLiteral("\n\n") + url + QLatin1Char('\n');
    // The URL appears both as an attribute and as text, so all three values are HTML-escaped.
    mail.html = QStringLiteral("<h2>%1</h2>\n<p>%2</p>\n<p><a href=\"%3\">%3</a></p>\n")
                    .arg(htmlEscape(mail.subject), htmlEscape(action), htmlEscape(url));
    // An empty result from writeMail is treated as failure.
    if (writeMail(link.outboxDir, mail).isEmpty())
        throw PgError("58030", "could not write the mail into the outbox");
}

} // namespace tavrin::server
