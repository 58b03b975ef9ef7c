/*
 * Handles the send-invite call: it checks the API key, the JWT and the authenticated role, then
 * validates the JSON body's address and invite link. It then asks the database whether the link is
 * a live invite of a collection owned by the token's subject, and writes the mail to the outbox.
 * The per-sender limit and the per-address throttle are consulted only after that lookup succeeds.
 * The sender is recorded only once both limits let the mail through.
 */
#include "functions/send_invite.h"

#include "auth/auth_validation.h"
#include "http/json_input.h"
#include "mail/outbox.h"

#include <QRegularExpression>

namespace tavrin::server {

namespace {

// Function errors carry an "error" field, while gateway errors above carry "code" and "message".
HttpReply functionError(int status, const char *message) {
    return jsonReply(status, Json{{"error", message}});
}

struct InviteLookup {
    // NotOwned is the default, so a query that finds no row reports it for an unknown token and
    // for another user's collection alike.
    enum class State { Valid, NotOwned, NoLongerValid } state = State::NotOwned;
    QString name;
};

} // namespace

// The link must be exactly the base, "/invite/" and a token of 8 to 128 letters, digits, '_' or
// '-'. With base B, "B/invite/abc12345" yields "abc12345", while "B/invite/abc" (too short) and
// "B/invite/abc12345?x=1" both yield empty.
QString inviteTokenFromUrl(const QString &url, const QString &siteBase) {
    static const QRegularExpression token(QStringLiteral("^[A-Za-z0-9_-]{8,128}$"));
    const QString prefix = siteBase + QStringLiteral("/invite/");
    // An empty base would make "/invite/" alone a valid prefix, so no link is accepted then.
    if (siteBase.isEmpty() || !url.startsWith(prefix))
        return {};
    const QString candidate = url.mid(prefix.size());
    return token.match(candidate).hasMatch() ? candidate : QString();
}

SendInviteFunction::SendInviteFunction(const ServerConfig &config, const ApiGateway &gateway, PgPool &pool)
    : m_outboxDir(config.outboxDir)
    , m_siteBase(config.publicSiteBase.isEmpty() ? config.siteUrl : config.publicSiteBase)
    , m_gateway(gateway)
    , m_pool(pool)
    , m_throttle(config.mailInterval.count())
    , m_senderLimiter(config.inviteSendLimit, config.inviteSendWindow.count()) {}

QCoro::Task<HttpReply> SendInviteFunction::handle(HttpRequest request) {
    if (auto refusal = m_gateway.checkApiKey(request))
        co_return *refusal;
    const QByteArray token = ApiGateway::explicitBearer(request);
    if (token.isEmpty())
        co_return jsonReply(401, Json{{"code", 401}, {"message", "Missing authorization header"}});
    const JwtCheck check = m_gateway.verify(token);
    if (!check.ok())
        co_return jsonReply(401, Json{{"code", 401}, {"message", "Invalid JWT"}});
    const auto subClaim = check.claims.find("sub");
    const auto roleClaim = check.claims.find("role");
    const std::string sub = subClaim != check.claims.end() && subClaim->is_string()
                                ? subClaim->get<std::string>()
                                : std::string();
    // The role must be exactly the string "authenticated" and "sub" a non-empty string, so anon
    // and service keys used as tokens are refused here.
    if (roleClaim == check.claims.end() || *roleClaim != "authenticated" || sub.empty())
        co_return functionError(401, "Sign-in required");
    // The method is checked only after sign-in, so an unauthenticated call with any method gets
    // 401 rather than 405.
    if (request.method != "POST")
        co_return functionError(405, "Method not allowed");

    // Unparsable JSON becomes a null Json, which fails the object check just below.
    const Json body = parseClientJson(request.body).value_or(Json());
    if (!body.is_object())
        co_return functionError(400, "Body must be a JSON object");
    // A missing or non-string field reads as an empty string, which the email and link checks then
    // reject.
    auto text = [&body](const char *key) {
        const auto it = body.find(key);
        return it != body.end() && it->is_string() ? QString::fromStdString(it->get<std::string>())
                                                   : QString();
    };
    auto email = normaliseEmail(text("email"));
    if (std::holds_alternative<AuthError>(email))
        co_return functionError(400, "Invalid email");
    const QString address = std::get<QString>(email);
    // Only links to our own site go out, rebuilt from the configured base and the token.
    const QString inviteToken = inviteTokenFromUrl(text("inviteUrl"), m_siteBase);
    if (inviteToken.isEmpty())
        co_return functionError(400, "Invalid invite link");
    const QString inviteUrl = m_siteBase + QStringLiteral("/invite/") + inviteToken;
    const QByteArray caller = QByteArray::fromStdString(sub);
    // The link must belong to a collection the caller owns, and that is settled before any
    // limit is counted: a made-up link spends no one's allowance. The name in the mail is the
    // stored one, not whatever the request claims.
    std::function<InviteLookup(PgConnection &)> job = [=](PgConnection &c) {
        InviteLookup out;
        const PgRows rows =
            c.exec("select c.name, i.used_at is null and i.expires_at > now() "
                   "from public.collection_invites i join public.collections c on c.id = i.collection_id "
                   "where i.token = $1 and c.user_id = $2::uuid",
                   {inviteToken.toUtf8(), caller});
        if (rows.empty())
            return out;
        // Postgres sends a boolean as text "t" or "f". An expired or already used invite of an
        // owned collection therefore yields NoLongerValid.
        out.state =
            rows.at(0, 1) == PgValue("t") ? InviteLookup::State::Valid : InviteLookup::State::NoLongerValid;
        out.name = QString::fromUtf8(rows.at(0, 0).value_or(QByteArray()));
        return out;
    };
    const DbResult<InviteLookup> result = co_await m_pool.run<InviteLookup>(std::move(job));
    // An empty result value means the job itself failed, not that no row matched.
    if (!result.value)
        co_return functionError(500, "Internal error");
    if (result.value->state == InviteLookup::State::NotOwned)
        co_return functionError(403, "This invite link is not one of your collections");
    if (result.value->state == InviteLookup::State::NoLongerValid)
        co_return functionError(410, "This invite link is no longer valid");

    // The sender limit is only checked here and recorded later, so a mail refused by the address
    // throttle does not count against the sender.
    if (m_senderLimiter.exhausted(QString::fromStdString(sub), m_gateway.now()))
        co_return functionError(429, "Too many invites sent, try again later");
    // A positive result from reserve refuses the send.
    if (m_throttle.reserve(address, m_gateway.now()) > 0)
        co_return functionError(429, "Too many invites to this address, try again later");
    m_senderLimiter.record(QString::fromStdString(sub), m_gateway.now());

    const QString name = result.value->name;
    Mail mail;
    mail.to = address;
    mail.kind = QStringLiteral("invite");
    // The collection name comes from the database row, and only the HTML part escapes it and the
    // URL.
    mail.subject = QStringLiteral("Приглашение в коллекцию «%1»").arg(name);
    mail.text =
        QStringLiteral("Вас пригласили в коллекцию «%1».\n\nОткройте ссылку, чтобы присоединиться:\n%2\n")
            .arg(name, inviteUrl);
    mail.html =
        QStringLiteral("<p>Вас пригласили в коллекцию «%1».</p>\n<p><a href=\"%2\">Присоединиться</a></p>\n"
                       "<p>%2</p>\n")
            .arg(htmlEscape(name), htmlEscape(inviteUrl));
    // An empty result from writeMail counts as failure, so the limits above are already spent when
    // this 500 is returned.
    if (writeMail(m_outboxDir, mail).isEmpty())
        co_return functionError(500, "Could not send the mail");
    co_return jsonReply(200, Json{{"ok", true}});
}

} // namespace tavrin::server
