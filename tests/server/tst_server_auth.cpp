// The auth endpoint against the real server: sessions and their tokens, rotation and replay of
// refresh tokens, the PKCE recovery mail flow, the signed-in user's endpoints, the error
// bodies of both API versions and the rate limits.
#include "backend_client.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>

using namespace tavrin::test;
using namespace Qt::StringLiterals;

namespace {

// With this header the server answers errors in the modern {code, message} form; without it, in
// the legacy {code, error_code, msg} form, as passwordGrant's rows show.
const Headers kModern = {{"X-Supabase-Api-Version", "2024-01-01"}};

// The client's auth headers for `token` plus the version header.
Headers modern(const BackendClient &client, const QByteArray &token = {}) {
    Headers h = client.auth(token);
    h.insert(h.end(), kModern.begin(), kModern.end());
    return h;
}

QByteArray body(const Json &json) {
    return QByteArray::fromStdString(json.dump());
}

// Reads the middle segment of a JWT as base64url JSON, without checking its signature; a token
// with no such segment yields a value without fields, since parse is told not to throw.
Json claimsOf(const QByteArray &jwt) {
    const QByteArray payload = QByteArray::fromBase64(jwt.split('.').value(1), QByteArray::Base64UrlEncoding);
    return Json::parse(payload.constBegin(), payload.constEnd(), nullptr, false);
}

// Empty when the body has no string code, as in legacy error bodies whose code is the number 400.
std::string code(const Reply &reply) {
    const Json json = reply.json();
    return json.contains("code") && json["code"].is_string() ? json["code"].get<std::string>()
                                                             : std::string();
}

// The first http address in the mail pointing at /auth/v1/verify, up to the next whitespace.
QString verifyLink(const QString &mail) {
    static const QRegularExpression link(QStringLiteral("(http://\\S+/auth/v1/verify\\?\\S+)"));
    return link.match(mail).captured(1);
}

} // namespace

class TstServerAuth : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void signUpAnswersWithASession();
    void signUpErrors_data();
    void signUpErrors();
    void passwordGrant_data();
    void passwordGrant();
    void refreshRotates();
    void refreshReplayEndsTheSession();
    void pkceRecovery();
    void brokenLinkRedirectsWithAnError();
    void userEndpoints_data();
    void userEndpoints();
    void updateUser();
    void logoutEndsTheSession();
    void withoutAutoConfirm();
    void requestRateLimitPerAddress();

private:
    std::unique_ptr<BackendClient> m_client;
    // One user signed up in initTestCase and shared by the tests that need no fresh account.
    TestUser m_user;
};

void TstServerAuth::initTestCase() {
    m_client = std::make_unique<BackendClient>(BackendEnv::load());
    m_user = signUp(*m_client, u"auth"_s);
}

// PKCE fields sent as null must count as absent: unlike the "half of PKCE" row, the sign-up
// succeeds and answers a session at once, since this server confirms addresses itself.
void TstServerAuth::signUpAnswersWithASession() {
    const QString email = uniqueEmail(u"Session"_s);
    const Reply reply =
        m_client->send("POST", "/auth/v1/signup?redirect_to=" + q(u"http://localhost/x"_s), modern(*m_client),
                       body({{"email", email.toStdString()},
                             {"password", "secret1"},
                             {"data", {{"display_name", "Иван"}}},
                             {"code_challenge", nullptr},
                             {"code_challenge_method", nullptr}}));
    QCOMPARE(reply.status, 200);
    const Json s = reply.json();
    QCOMPARE(s["token_type"].get<std::string>(), std::string("bearer"));
    QCOMPARE(s["expires_in"].get<int>(), 3600);
    QVERIFY(s["expires_at"].get<qint64>() > QDateTime::currentSecsSinceEpoch());
    QVERIFY(!s["refresh_token"].get<std::string>().empty());
    const Json &user = s["user"];
    // The address is stored in lower case, whatever case was sent.
    QCOMPARE(user["email"].get<std::string>(), email.toLower().toStdString());
    QCOMPARE(user["aud"].get<std::string>(), std::string("authenticated"));
    QCOMPARE(user["user_metadata"].dump(), Json({{"display_name", "Иван"}}).dump());
    QCOMPARE(user["app_metadata"]["provider"].get<std::string>(), std::string("email"));
    QCOMPARE(user["identities"][0]["provider"].get<std::string>(), std::string("email"));
    QVERIFY(user.contains("email_confirmed_at"));
    QVERIFY(!user.contains("new_email"));
    const Json claims = claimsOf(QByteArray::fromStdString(s["access_token"].get<std::string>()));
    QCOMPARE(claims["sub"].dump(), user["id"].dump());
    QCOMPARE(claims["role"].get<std::string>(), std::string("authenticated"));
    QCOMPARE(claims["aud"].get<std::string>(), std::string("authenticated"));
    QCOMPARE(claims["email"].dump(), user["email"].dump());
    // The token's expiry equals expires_at, one hour on from issue as expires_in says.
    QCOMPARE(claims["exp"].dump(), s["expires_at"].dump());
    QVERIFY(claims["session_id"].is_string());
}

void TstServerAuth::signUpErrors_data() {
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("code");

    // A placeholder; signUpErrors() replaces it with the shared user's address in upper case, so
    // the duplicate check must ignore case.
    QTest::addRow("address already registered") << QByteArray("existing") << 422 << u"user_already_exists"_s;
    QTest::addRow("short password") << body({{"email", "short@example.test"}, {"password", "12345"}}) << 422
                                    << u"weak_password"_s;
    // 73 bytes, one over the 72-byte limit.
    QTest::addRow("password over 72 bytes")
        << body({{"email", "long@example.test"}, {"password", std::string(73, 'x')}}) << 400
        << u"validation_failed"_s;
    QTest::addRow("malformed address")
        << body({{"email", "a b@example.test"}, {"password", "secret1"}}) << 400 << u"validation_failed"_s;
    // A CR LF and a second mail header inside the address.
    QTest::addRow("header injection in the address")
        << body({{"email", "x@example.test\r\nBcc: y@example.test"}, {"password", "secret1"}}) << 400
        << u"validation_failed"_s;
    // A challenge without its method.
    QTest::addRow("half of PKCE") << body({{"email", "pkce@example.test"},
                                           {"password", "secret1"},
                                           {"code_challenge", std::string(43, 'a')}})
                                  << 400 << u"validation_failed"_s;
    QTest::addRow("not JSON") << QByteArray("{nope") << 400 << u"bad_json"_s;
}

// Every sign-up error carries its code both in the body and in the x-sb-error-code header.
void TstServerAuth::signUpErrors() {
    QFETCH(QByteArray, request);
    QFETCH(int, status);
    QFETCH(QString, code);
    if (request == "existing")
        request = body({{"email", m_user.email.toUpper().toStdString()}, {"password", "whatever1"}});
    const Reply reply = m_client->send("POST", "/auth/v1/signup", modern(*m_client), request);
    QCOMPARE(reply.status, status);
    QCOMPARE(QString::fromStdString(::code(reply)), code);
    QCOMPARE(reply.header("x-sb-error-code"), code.toUtf8());
    if (code == u"weak_password"_s)
        QCOMPARE(reply.json()["weak_password"].dump(), Json({{"reasons", {"length"}}}).dump());
}

// "user" and "right" are placeholders that passwordGrant() replaces with the shared user's address
// and password.
void TstServerAuth::passwordGrant_data() {
    QTest::addColumn<QString>("grant");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("modernErrors");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("expected"); // error body, or empty for a session

    QTest::addRow("right password") << u"password"_s << u"user"_s << u"right"_s << true << 200
                                    << QByteArray();
    QTest::addRow("wrong password")
        << u"password"_s << u"user"_s << u"wrong"_s << true << 400
        << QByteArray(R"({"code":"invalid_credentials","message":"Invalid login credentials"})");
    // An unknown address gets the same answer as a wrong password.
    QTest::addRow("unknown address")
        << u"password"_s << u"nobody@example.test"_s << u"right"_s << true << 400
        << QByteArray(R"({"code":"invalid_credentials","message":"Invalid login credentials"})");
    QTest::addRow("legacy error body")
        << u"password"_s << u"user"_s << u"wrong"_s << false << 400
        << QByteArray(R"({"code":400,"error_code":"invalid_credentials","msg":"Invalid login credentials"})");
    // An unknown grant type still answers invalid_credentials, with the grant error only in the
    // message.
    QTest::addRow("unsupported grant")
        << u"magic"_s << u"user"_s << u"right"_s << true << 400
        << QByteArray(R"({"code":"invalid_credentials","message":"unsupported_grant_type"})");
}

void TstServerAuth::passwordGrant() {
    QFETCH(QString, grant);
    QFETCH(QString, email);
    QFETCH(QString, password);
    QFETCH(bool, modernErrors);
    QFETCH(int, status);
    QFETCH(QByteArray, expected);
    const QString address = email == u"user"_s ? m_user.email : email;
    const QString secret = password == u"right"_s ? m_user.password : password;
    const Reply reply =
        m_client->send("POST", "/auth/v1/token?grant_type=" + grant.toUtf8(),
                       modernErrors ? modern(*m_client) : m_client->auth(),
                       body({{"email", address.toStdString()}, {"password", secret.toStdString()}}));
    QCOMPARE(reply.status, status);
    // An empty expected body means a session for the shared user; otherwise the whole body must
    // match byte for byte.
    if (expected.isEmpty())
        QCOMPARE(reply.json()["user"]["id"].get<std::string>(), m_user.id.toStdString());
    else
        QCOMPARE(reply.body, expected);
}

// Uses the shared server's reuse interval, within which the old refresh token may be used again.
void TstServerAuth::refreshRotates() {
    const TestUser user = signUp(*m_client, u"rotate"_s);
    auto refresh = [this](const QString &token) {
        return m_client->send("POST", "/auth/v1/token?grant_type=refresh_token", modern(*m_client),
                              body({{"refresh_token", token.toStdString()}}));
    };
    const Reply first = refresh(user.refreshToken);
    QCOMPARE(first.status, 200);
    const std::string next = first.json()["refresh_token"].get<std::string>();
    QVERIFY(next != user.refreshToken.toStdString());
    // A retry within the reuse interval gets the same new token.
    const Reply retry = refresh(user.refreshToken);
    QCOMPARE(retry.status, 200);
    QCOMPARE(retry.json()["refresh_token"].get<std::string>(), next);
    QCOMPARE(refresh(QString::fromStdString(next)).status, 200);

    // A token that never existed and a request with no token fail differently: the second answers
    // an OAuth-style error body.
    const Reply unknown = refresh(u"no-such-token"_s);
    QCOMPARE(unknown.status, 400);
    QCOMPARE(code(unknown), std::string("refresh_token_not_found"));
    const Reply missing =
        m_client->send("POST", "/auth/v1/token?grant_type=refresh_token", modern(*m_client), "{}");
    QCOMPARE(missing.body,
             QByteArray(R"({"error":"invalid_request","error_description":"refresh_token required"})"));
}

void TstServerAuth::refreshReplayEndsTheSession() {
    // A server of its own with a reuse interval of 0, so the second use of any refresh token
    // counts as a replay.
    const ExtraServer server({{u"refresh_reuse_interval"_s, u"0"_s}});
    BackendClient client(server.env());
    const TestUser user = signUp(client, u"replay"_s);
    auto refresh = [&client](const QString &token) {
        return client.send("POST", "/auth/v1/token?grant_type=refresh_token", modern(client),
                           body({{"refresh_token", token.toStdString()}}));
    };
    const Reply first = refresh(user.refreshToken);
    QCOMPARE(first.status, 200);
    const Reply replay = refresh(user.refreshToken);
    QCOMPARE(replay.status, 400);
    QCOMPARE(code(replay), std::string("refresh_token_already_used"));
    // The replay ended the session, so its newest token is gone too.
    const Reply after = refresh(QString::fromStdString(first.json()["refresh_token"].get<std::string>()));
    QCOMPARE(code(after), std::string("refresh_token_not_found"));
}

void TstServerAuth::pkceRecovery() {
    const TestUser user = signUp(*m_client, u"recover"_s);
    // A 64-character verifier made unique by the current milliseconds, so each run starts a new
    // flow.
    const QByteArray verifier = QByteArray(64, 'v') + QByteArray::number(QDateTime::currentMSecsSinceEpoch());
    // The challenge is the SHA-256 of the verifier in base64url without padding, matched by the
    // method s256.
    const QByteArray challenge =
        QCryptographicHash::hash(verifier, QCryptographicHash::Sha256)
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    const QString redirect = u"http://localhost:3000/reset.html"_s;
    const Reply asked =
        m_client->send("POST", "/auth/v1/recover?redirect_to=" + q(redirect), modern(*m_client),
                       body({{"email", user.email.toStdString()},
                             {"code_challenge", challenge.toStdString()},
                             {"code_challenge_method", "s256"}}));
    QCOMPARE(asked.status, 200);
    // The recovery request answers an empty object, not a session.
    QCOMPARE(asked.body, QByteArray("{}"));
    const QString link = verifyLink(latestMailTo(m_client->env().outbox, user.email.toLower()));
    QVERIFY(link.contains(u"token=pkce_"_s));

    // The link needs no key and redirects with the code.
    const QUrl target(link);
    // Followed with no headers at all, to show the link needs no key.
    const Reply followed = m_client->send(
        "GET", target.path(QUrl::FullyEncoded).toUtf8() + '?' + target.query(QUrl::FullyEncoded).toUtf8(), {},
        {}, false);
    QCOMPARE(followed.status, 303);
    const QUrl location(QString::fromUtf8(followed.header("location")));
    QVERIFY(location.toString().startsWith(redirect + u"?code="_s));
    const QString authCode = QUrlQuery(location).queryItemValue(u"code"_s);

    auto exchange = [&](const QByteArray &codeVerifier) {
        return m_client->send(
            "POST", "/auth/v1/token?grant_type=pkce", modern(*m_client),
            body({{"auth_code", authCode.toStdString()}, {"code_verifier", codeVerifier.toStdString()}}));
    };
    // A wrong verifier is refused but leaves the flow in place, since the right one still succeeds
    // after it.
    const Reply wrong = exchange("x" + verifier);
    QCOMPARE(wrong.status, 400);
    QCOMPARE(code(wrong), std::string("bad_code_verifier"));
    const Reply session = exchange(verifier);
    QCOMPARE(session.status, 200);
    QCOMPARE(session.json()["user"]["id"].get<std::string>(), user.id.toStdString());
    QVERIFY(session.json()["user"].contains("recovery_sent_at"));
    // The code works once: after a successful exchange its flow is gone.
    const Reply again = exchange(verifier);
    QCOMPARE(again.status, 404);
    QCOMPARE(code(again), std::string("flow_state_not_found"));

    // The same address again within a minute, and an unknown address (answered alike).
    const Reply soon = m_client->send("POST", "/auth/v1/recover", modern(*m_client),
                                      body({{"email", user.email.toStdString()}}));
    // Another recovery for the same address within a minute hits the mail rate limit.
    QCOMPARE(soon.status, 429);
    QCOMPARE(code(soon), std::string("over_email_send_rate_limit"));
    // A fresh unknown address each run: the backend outlives one run of the suite.
    const QString nobody = uniqueEmail(u"nobody"_s);
    const Reply unknown = m_client->send("POST", "/auth/v1/recover", modern(*m_client),
                                         body({{"email", nobody.toStdString()}}));
    // An unknown address answers 200 like a known one, yet no mail is sent to it.
    QCOMPARE(unknown.status, 200);
    QVERIFY(latestMailTo(m_client->env().outbox, nobody).isEmpty());
}

// A bad verify token still redirects, with the error carried in the fragment rather than the
// query.
void TstServerAuth::brokenLinkRedirectsWithAnError() {
    const Reply reply = m_client->send(
        "GET", "/auth/v1/verify?token=bogus&type=recovery&redirect_to=" + q(u"http://localhost:3000/"_s), {},
        {}, false);
    QCOMPARE(reply.status, 303);
    const QUrl location(QString::fromUtf8(reply.header("location")));
    const QUrlQuery fragment(location.fragment());
    QCOMPARE(fragment.queryItemValue(u"error"_s), u"access_denied"_s);
    QCOMPARE(fragment.queryItemValue(u"error_code"_s), u"otp_expired"_s);
}

// "user" and "anon" are placeholders replaced in userEndpoints(); an empty token sends no
// Authorization header.
void TstServerAuth::userEndpoints_data() {
    QTest::addColumn<QString>("token");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("code");

    QTest::addRow("signed in") << u"user"_s << 200 << QString();
    QTest::addRow("no bearer") << QString() << 401 << u"no_authorization"_s;
    // The anon key is refused as a user token, like garbage.
    QTest::addRow("anon key") << u"anon"_s << 403 << u"bad_jwt"_s;
    QTest::addRow("garbage") << u"a.b.c"_s << 403 << u"bad_jwt"_s;
}

void TstServerAuth::userEndpoints() {
    QFETCH(QString, token);
    QFETCH(int, status);
    QFETCH(QString, code);
    Headers headers = kModern;
    if (token == u"user"_s)
        headers.emplace_back("Authorization", "Bearer " + m_user.accessToken);
    else if (token == u"anon"_s)
        headers.emplace_back("Authorization", "Bearer " + m_client->env().anonKey);
    else if (!token.isEmpty())
        headers.emplace_back("Authorization", "Bearer " + token.toUtf8());
    const Reply reply = m_client->send("GET", "/auth/v1/user", headers);
    QCOMPARE(reply.status, status);
    if (status == 200)
        QCOMPARE(reply.json()["id"].get<std::string>(), m_user.id.toStdString());
    else
        QCOMPARE(QString::fromStdString(::code(reply)), code);
}

// Metadata updates merge into what is stored, and a null value removes its key: after {x:1,
// display_name:"B"} then {x:null}, only display_name is left.
void TstServerAuth::updateUser() {
    const TestUser user = signUp(*m_client, u"update"_s);
    const Headers headers = modern(*m_client, user.accessToken);
    const Reply merged =
        m_client->send("PUT", "/auth/v1/user", headers, body({{"data", {{"x", 1}, {"display_name", "B"}}}}));
    QCOMPARE(merged.status, 200);
    const Reply removed = m_client->send("PUT", "/auth/v1/user", headers, body({{"data", {{"x", nullptr}}}}));
    QCOMPARE(removed.json()["user_metadata"].dump(), Json({{"display_name", "B"}}).dump());

    // Setting the current password again is refused with 422.
    const Reply same =
        m_client->send("PUT", "/auth/v1/user", headers, body({{"password", user.password.toStdString()}}));
    QCOMPARE(same.status, 422);
    QCOMPARE(code(same), std::string("same_password"));
    QCOMPARE(m_client->send("PUT", "/auth/v1/user", headers, body({{"password", "brand new 2"}})).status,
             200);
    // The new password must work for signing in.
    const Reply signIn =
        m_client->send("POST", "/auth/v1/token?grant_type=password", modern(*m_client),
                       body({{"email", user.email.toStdString()}, {"password", "brand new 2"}}));
    QCOMPARE(signIn.status, 200);
}

// A local logout ends the session: the access token, though not yet expired, is refused with
// session_not_found, and its refresh token is gone.
void TstServerAuth::logoutEndsTheSession() {
    const TestUser user = signUp(*m_client, u"logout"_s);
    const Reply out =
        m_client->send("POST", "/auth/v1/logout?scope=local", modern(*m_client, user.accessToken));
    QCOMPARE(out.status, 204);
    const Reply me = m_client->send("GET", "/auth/v1/user", modern(*m_client, user.accessToken));
    QCOMPARE(me.status, 403);
    QCOMPARE(code(me), std::string("session_not_found"));
    const Reply refresh = m_client->send("POST", "/auth/v1/token?grant_type=refresh_token", modern(*m_client),
                                         body({{"refresh_token", user.refreshToken.toStdString()}}));
    QCOMPARE(code(refresh), std::string("refresh_token_not_found"));
}

void TstServerAuth::withoutAutoConfirm() {
    // A server that does not confirm addresses itself, so sign-up answers no session until the
    // mail link is followed.
    const ExtraServer server({{u"auto_confirm"_s, u"0"_s}});
    BackendClient client(server.env());
    // Lower-cased first, since the outbox is searched by the stored, lower-case address.
    const QString email = uniqueEmail(u"confirm"_s).toLower();
    const Reply created = client.send("POST", "/auth/v1/signup", modern(client),
                                      body({{"email", email.toStdString()}, {"password", "secret1"}}));
    QCOMPARE(created.status, 200);
    QVERIFY(!created.json().contains("access_token"));
    QVERIFY(created.json().contains("confirmation_sent_at"));
    const Reply early = client.send("POST", "/auth/v1/token?grant_type=password", modern(client),
                                    body({{"email", email.toStdString()}, {"password", "secret1"}}));
    QCOMPARE(code(early), std::string("email_not_confirmed"));

    const QUrl link(verifyLink(latestMailTo(client.env().outbox, email)));
    const Reply confirmed = client.send(
        "GET", link.path(QUrl::FullyEncoded).toUtf8() + '?' + link.query(QUrl::FullyEncoded).toUtf8(), {}, {},
        false);
    // Confirming redirects with a session in the fragment, typed as signup.
    QCOMPARE(confirmed.status, 303);
    const QUrlQuery fragment(QUrl(QString::fromUtf8(confirmed.header("location"))).fragment());
    QCOMPARE(fragment.queryItemValue(u"type"_s), u"signup"_s);
    QVERIFY(!fragment.queryItemValue(u"access_token"_s).isEmpty());
    const Reply signIn = client.send("POST", "/auth/v1/token?grant_type=password", modern(client),
                                     body({{"email", email.toStdString()}, {"password", "secret1"}}));
    QCOMPARE(signIn.status, 200);
    // A confirmed address signing up again gets a made-up user without identities.
    const Reply again = client.send("POST", "/auth/v1/signup", modern(client),
                                    body({{"email", email.toStdString()}, {"password", "secret1"}}));
    // The repeat sign-up is answered 200 with an empty identity list and another id, so the answer
    // does not show that the address is taken.
    QCOMPARE(again.status, 200);
    QCOMPARE(again.json()["identities"].dump(), std::string("[]"));
    QVERIFY(again.json()["id"].get<std::string>() != signIn.json()["user"]["id"].get<std::string>());
}

void TstServerAuth::requestRateLimitPerAddress() {
    // A server of its own allowing 3 requests, so its count does not touch the other tests.
    const ExtraServer server({{u"ip_request_limit"_s, u"3"_s}});
    BackendClient client(server.env());
    const QByteArray attempt = body({{"email", "nobody@example.test"}, {"password", "x"}});
    // The first three attempts get the normal wrong-credentials answer; the fourth is the one
    // limited.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(client.send("POST", "/auth/v1/token?grant_type=password", modern(client), attempt).status,
                 400);
    const Reply limited = client.send("POST", "/auth/v1/token?grant_type=password", modern(client), attempt);
    QCOMPARE(limited.status, 429);
    QCOMPARE(limited.body,
             QByteArray(R"({"code":"over_request_rate_limit","message":"Request rate limit reached"})"));
}

QTEST_GUILESS_MAIN(TstServerAuth)
#include "tst_server_auth.moc"
