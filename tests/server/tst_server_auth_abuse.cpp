// Auth against the real server under attack: mail links that must not lead elsewhere than
// the site and its allow list, NUL characters the database would cut off, password guessing
// from one address, and a password change that signs everybody else out.
#include "backend_client.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>

using namespace tavrin::test;
using namespace Qt::StringLiterals;

namespace {

// Every request in these tests builds its headers here: the client's auth headers for the given
// token, plus a fixed API version header, so each call reaches the server in the same form.
Headers modern(const BackendClient &client, const QByteArray &token = {}) {
    Headers h = client.auth(token);
    h.emplace_back("X-Supabase-Api-Version", "2024-01-01");
    return h;
}

QByteArray body(const Json &json) {
    return QByteArray::fromStdString(json.dump());
}

// Gives the reply's "code" field only when it is present and a string, and an empty string
// otherwise. A reply without a code then makes the expected-code comparison fail instead of
// stopping the test some other way.
std::string code(const Reply &reply) {
    const Json json = reply.json();
    return json.contains("code") && json["code"].is_string() ? json["code"].get<std::string>()
                                                             : std::string();
}

// Where the newest mail link to an address leads after verification.
QString mailedRedirect(const QString &outbox, const QString &address) {
    // Compiled once and reused. It takes the first verify link in the newest mail to the address;
    // with no mail or no link, the capture is empty, so the resulting redirect is empty too.
    static const QRegularExpression link(QStringLiteral("(http://\\S+/auth/v1/verify\\?\\S+)"));
    const QUrl url(link.match(latestMailTo(outbox, address)).captured(1));
    // FullyDecoded removes percent-encoding, so the value compares directly with the plain
    // redirect string from the data row.
    return QUrlQuery(url).queryItemValue(u"redirect_to"_s, QUrl::FullyDecoded);
}

} // namespace

// Each private slot is one test, and a slot with a _data partner runs once per row of its table.
class TstServerAuthAbuse : public QObject {
    Q_OBJECT

private slots:
    void mailLinksLeadOnlyToAllowedPlaces_data();
    void mailLinksLeadOnlyToAllowedPlaces();
    void nulCharactersAreRefused_data();
    void nulCharactersAreRefused();
    void passwordGuessingIsLimitedPerAddress();
    void passwordChangeEndsOtherSessions();
    void passwordGuessingIsLimitedPerAccount();
    void unknownAccountsTakeAsLongAsWrongPasswords();

private:
    // The tests that need no special server settings use this client. The tests that change limits
    // or allow lists start their own ExtraServer instead.
    BackendClient m_client{BackendEnv::load()};
};

void TstServerAuthAbuse::mailLinksLeadOnlyToAllowedPlaces_data() {
    // An empty allowList means no list is configured. When honoured is false, the mailed link must
    // fall back to the site's own URL rather than simply be missing.
    QTest::addColumn<QString>("allowList");
    QTest::addColumn<QString>("redirect");
    QTest::addColumn<bool>("honoured");

    // The takeover: a recovery started by someone else must not send the code to them.
    QTest::addRow("no list, foreign address") << QString() << u"https://evil.example/steal"_s << false;
    QTest::addRow("no list, the site's host") << QString() << u"http://127.0.0.1:9/reset.html"_s << true;
    QTest::addRow("second entry of a list") << u"https://*.tavrin.app/*, http://localhost:3000/**"_s
                                            << u"http://localhost:3000/a/reset.html"_s << true;
    QTest::addRow("a list does not open everything")
        << u"https://*.tavrin.app/*, http://localhost:3000/**"_s << u"https://evil.example/"_s << false;
    QTest::addRow("star within a label")
        << u"https://*.tavrin.app/*"_s << u"https://app.tavrin.app/reset"_s << true;
    QTest::addRow("star does not cross the host")
        << u"https://*.tavrin.app/*"_s << u"https://evil.example/.tavrin.app/"_s << false;
    QTest::addRow("star does not cross labels")
        << u"https://*.tavrin.app/*"_s << u"https://a.evil.example.tavrin.app/x"_s << false;
    QTest::addRow("user info before the host")
        << u"https://*.tavrin.app/**"_s << u"https://app.tavrin.app@evil.example/"_s << false;
    QTest::addRow("another port") << u"http://localhost:3000/**"_s << u"http://localhost:3001/x"_s << false;
    // A single star stops at a slash, so /a/b is refused here, while the ** pattern in the list
    // rows accepts deeper paths such as /a/reset.html.
    QTest::addRow("star within a path segment")
        << u"https://app.tavrin.app/*"_s << u"https://app.tavrin.app/a/b"_s << false;
}

void TstServerAuthAbuse::mailLinksLeadOnlyToAllowedPlaces() {
    QFETCH(QString, allowList);
    QFETCH(QString, redirect);
    QFETCH(bool, honoured);
    // A new server per row keeps each row's allow list from affecting the other rows.
    ExtraServer server({{u"redirect_allow_list"_s, allowList}, {u"mail_interval"_s, u"0"_s}});
    BackendClient client(server.env());
    const TestUser user = signUp(client, u"redirect"_s);
    // The redirect goes in the query of the recovery request, the way anyone starting a recovery
    // for someone else's address would send it.
    const Reply asked = client.send("POST", "/auth/v1/recover?redirect_to=" + q(redirect), modern(client),
                                    body({{"email", user.email.toStdString()}}));
    QCOMPARE(asked.status, 200);
    // The outbox is searched by the lowercased address, as the other tests here do with their
    // generated addresses.
    const QString target = mailedRedirect(client.env().outbox, user.email.toLower());
    // An empty target would mean no mail or no link was found. Without this check, a refused
    // redirect could be mistaken for a missing mail.
    QVERIFY(!target.isEmpty());
    if (honoured)
        QCOMPARE(target, redirect);
    else
        QCOMPARE(target, client.env().url);
}

void TstServerAuthAbuse::nulCharactersAreRefused_data() {
    // The placeholders are replaced at run time with the freshly signed-up user's address and
    // password. The value "new" stands for a brand-new address.
    QTest::addColumn<QString>("endpoint");
    QTest::addColumn<QString>("email");    // "USER": the account's address
    QTest::addColumn<QString>("password"); // "PASSWORD": the account's password
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("errorCode");

    // The embedded NUL survives toStdString, because the conversion goes by length, not by a
    // terminator, so the server really receives it inside the JSON string.
    const QString nul(QChar(0));
    QTest::addRow("sign-up password")
        << u"signup"_s << u"new"_s << u"secret1"_s + nul + u"tail"_s << 400 << u"validation_failed"_s;
    // If the server cut the value at the NUL, "PASSWORD" alone would match and the sign-in would
    // succeed. Expecting invalid_credentials proves the whole value is compared.
    QTest::addRow("sign-in password cut to the real one")
        << u"token"_s << u"USER"_s << u"PASSWORD"_s + nul + u"anything"_s << 400 << u"invalid_credentials"_s;
    QTest::addRow("sign-in address cut to the real one")
        << u"token"_s << u"USER"_s + nul + u"x"_s << u"PASSWORD"_s << 400 << u"invalid_credentials"_s;
    // For the user endpoint, only the password is sent, with the user's own token, so the empty
    // email column is not used.
    QTest::addRow("new password") << u"user"_s << QString() << u"secret1"_s + nul + u"x"_s << 400
                                  << u"validation_failed"_s;
}

void TstServerAuthAbuse::nulCharactersAreRefused() {
    QFETCH(QString, endpoint);
    QFETCH(QString, email);
    QFETCH(QString, password);
    QFETCH(int, status);
    QFETCH(QString, errorCode);
    // Each row gets its own user, so the sign-in rows always have real credentials to append the
    // NUL to.
    const TestUser user = signUp(m_client, u"nul"_s);
    email.replace(u"USER"_s, user.email);
    if (email == u"new"_s)
        email = uniqueEmail(u"nul-new"_s);
    password.replace(u"PASSWORD"_s, user.password);
    const QByteArray payload = body({{"email", email.toStdString()}, {"password", password.toStdString()}});
    Reply reply;
    if (endpoint == u"signup"_s)
        reply = m_client.send("POST", "/auth/v1/signup", modern(m_client), payload);
    else if (endpoint == u"token"_s)
        reply = m_client.send("POST", "/auth/v1/token?grant_type=password", modern(m_client), payload);
    else
        reply = m_client.send("PUT", "/auth/v1/user", modern(m_client, user.accessToken),
                              body({{"password", password.toStdString()}}));
    QCOMPARE(reply.status, status);
    QCOMPARE(code(reply), errorCode.toStdString());
}

// With a limit of 3, three wrong guesses each get 400. The fourth try uses the correct password
// and still gets 429, which shows the block does not depend on the guess being wrong.
void TstServerAuthAbuse::passwordGuessingIsLimitedPerAddress() {
    ExtraServer server({{u"password_guess_limit"_s, u"3"_s}});
    BackendClient client(server.env());
    const TestUser user = signUp(client, u"guess"_s);
    auto attempt = [&](const QString &password) {
        return client.send("POST", "/auth/v1/token?grant_type=password", modern(client),
                           body({{"email", user.email.toStdString()}, {"password", password.toStdString()}}));
    };
    for (int i = 0; i < 3; ++i)
        QCOMPARE(attempt(u"wrong guess %1"_s.arg(i)).status, 400);
    // The address is blocked for the window, whatever it tries next.
    const Reply blocked = attempt(user.password);
    QCOMPARE(blocked.status, 429);
    QCOMPARE(code(blocked), std::string("over_request_rate_limit"));
}

// The address limit is 1000 and the account limit is 3. After three wrong guesses the account is
// blocked, yet the same address still signs in to the second account, so the counting is per
// account.
void TstServerAuthAbuse::passwordGuessingIsLimitedPerAccount() {
    // The address limit is far off: only the account's own count can stop the guesses.
    ExtraServer server(
        {{u"password_guess_limit"_s, u"1000"_s}, {u"password_guess_limit_per_account"_s, u"3"_s}});
    BackendClient client(server.env());
    const TestUser user = signUp(client, u"guess-account"_s);
    const TestUser other = signUp(client, u"guess-other"_s);
    auto attempt = [&](const TestUser &who, const QString &password) {
        return client.send("POST", "/auth/v1/token?grant_type=password", modern(client),
                           body({{"email", who.email.toStdString()}, {"password", password.toStdString()}}));
    };
    for (int i = 0; i < 3; ++i)
        QCOMPARE(attempt(user, u"wrong guess %1"_s.arg(i)).status, 400);
    const Reply blocked = attempt(user, user.password);
    QCOMPARE(blocked.status, 429);
    QCOMPARE(code(blocked), std::string("over_request_rate_limit"));
    // The same address signs in to another account.
    QCOMPARE(attempt(other, other.password).status, 200);
}

// Compares the median time of 7 failed sign-ins for an existing account against an unknown one. A
// much faster unknown account would reveal which addresses are registered.
void TstServerAuthAbuse::unknownAccountsTakeAsLongAsWrongPasswords() {
    ExtraServer server({});
    BackendClient client(server.env());
    const TestUser user = signUp(client, u"timing"_s);
    auto median = [&](const QString &email) {
        std::vector<qint64> times;
        for (int i = 0; i < 7; ++i) {
            QElapsedTimer clock;
            clock.start();
            const Reply reply =
                client.send("POST", "/auth/v1/token?grant_type=password", modern(client),
                            body({{"email", email.toStdString()}, {"password", "not the password"}}));
            times.push_back(clock.nsecsElapsed());
            // Any answer other than 400 returns -1, so the check below fails instead of comparing
            // timings of different kinds of reply.
            if (reply.status != 400)
                return qint64(-1);
        }
        std::sort(times.begin(), times.end());
        // With 7 sorted samples, size()/2 is 3, the middle value, so one slow outlier on either
        // side cannot move the result.
        return times[times.size() / 2];
    };
    const qint64 wrongPassword = median(user.email);
    const qint64 unknownAccount = median(uniqueEmail(u"nobody"_s));
    QVERIFY(wrongPassword > 0 && unknownAccount > 0);
    // The password check dominates both (tens of milliseconds); without it an unknown
    // account answers in a small fraction of that.
    QVERIFY2(
        unknownAccount * 2 > wrongPassword,
        qPrintable(
            u"unknown %1 ms, wrong password %2 ms"_s.arg(unknownAccount / 1e6).arg(wrongPassword / 1e6)));
}

void TstServerAuthAbuse::passwordChangeEndsOtherSessions() {
    const TestUser user = signUp(m_client, u"change"_s);
    // A second sign-in creates a separate session for the same user, with its own access and
    // refresh tokens.
    const Reply other =
        m_client.send("POST", "/auth/v1/token?grant_type=password", modern(m_client),
                      body({{"email", user.email.toStdString()}, {"password", user.password.toStdString()}}));
    QCOMPARE(other.status, 200);
    const QByteArray otherToken = QByteArray::fromStdString(other.json()["access_token"].get<std::string>());
    const std::string otherRefresh = other.json()["refresh_token"].get<std::string>();

    const Reply changed = m_client.send("PUT", "/auth/v1/user", modern(m_client, user.accessToken),
                                        body({{"password", "a new secret 2"}}));
    QCOMPARE(changed.status, 200);

    // After the password change, the second session's access token is refused, and so is its
    // refresh token below, so it cannot come back by refreshing.
    const Reply stale = m_client.send("GET", "/auth/v1/user", modern(m_client, otherToken));
    QCOMPARE(stale.status, 403);
    QCOMPARE(code(stale), std::string("session_not_found"));
    const Reply refreshed = m_client.send("POST", "/auth/v1/token?grant_type=refresh_token", modern(m_client),
                                          body({{"refresh_token", otherRefresh}}));
    QCOMPARE(refreshed.status, 400);
    QCOMPARE(code(refreshed), std::string("refresh_token_not_found"));
    // The session that made the change goes on.
    QCOMPARE(m_client.send("GET", "/auth/v1/user", modern(m_client, user.accessToken)).status, 200);
}

QTEST_GUILESS_MAIN(TstServerAuthAbuse)
#include "tst_server_auth_abuse.moc"
