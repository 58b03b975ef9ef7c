// The send-invite function against the real server: only signed-in callers, only links of
// their own collections, and the mail lands in the outbox with its content escaped.
#include "backend_client.h"

#include <QTest>

using namespace tavrin::test;
using namespace Qt::StringLiterals;

// initTestCase creates, once, the client, two users and one collection owned by m_owner with an
// invite token. Every later test reuses them: m_other owns nothing of that collection, and m_token
// is the real token that the TOKEN placeholder is replaced with.
class TstServerFunctions : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void sendInvite_data();
    void sendInvite();
    void invitesPerSenderAreLimited();
    void madeUpLinksSpendNoAllowance();

private:
    std::unique_ptr<BackendClient> m_client;
    TestUser m_owner;
    TestUser m_other;
    QString m_token;
};

// The collection name holds HTML, an ampersand, quotes, a CRLF and a Bcc line, so sendInvite can
// check both the HTML escaping and that nothing reaches the mail headers.
void TstServerFunctions::initTestCase() {
    m_client = std::make_unique<BackendClient>(BackendEnv::load());
    m_owner = signUp(*m_client, u"inviter"_s);
    m_other = signUp(*m_client, u"not-owner"_s);
    Headers headers = m_client->auth(m_owner.accessToken);
    // With return=representation and select=id, the insert answers with an array of the created
    // rows, which is why the id is read from element 0 below.
    headers.emplace_back("Prefer", "return=representation");
    const Reply collection =
        m_client->send("POST", "/rest/v1/collections?select=id", headers,
                       QByteArray::fromStdString(Json{{"user_id", m_owner.id.toStdString()},
                                                      {"name", "<b>Tom & \"Jerry\"</b>\r\nBcc: x@y.z"}}
                                                     .dump()));
    QCOMPARE(collection.status, 201);
    const Reply token =
        m_client->send("POST", "/rest/v1/rpc/create_invite_link", m_client->auth(m_owner.accessToken),
                       QByteArray::fromStdString(Json{
                           {"p_collection_id", collection.json()[0]["id"]},
                           {"p_role", "viewer"},
                           {"p_ttl_days", 7}}.dump()));
    QCOMPARE(token.status, 200);
    // The RPC's JSON answer is a bare string, the invite token.
    m_token = QString::fromStdString(token.json().get<std::string>());
}

void TstServerFunctions::sendInvite_data() {
    // An empty caller sends no Authorization header at all, while "anon" sends the anonymous key
    // as a bearer. Both must get 401.
    QTest::addColumn<QString>("caller");
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("email");
    QTest::addColumn<int>("status");

    QTest::addRow("owner's link") << u"owner"_s << u"https://site.example/invite/TOKEN"_s << u"friend"_s
                                  << 200;
    QTest::addRow("someone else's link")
        << u"other"_s << u"https://site.example/invite/TOKEN"_s << u"friend2"_s << 403;
    QTest::addRow("signed out") << u"anon"_s << u"https://site.example/invite/TOKEN"_s << u"friend3"_s << 401;
    QTest::addRow("no bearer") << QString() << u"https://site.example/invite/TOKEN"_s << u"friend4"_s << 401;
    // A token that exists nowhere gets the same 403 as someone else's real one, so the status does
    // not reveal which tokens exist.
    QTest::addRow("unknown token") << u"owner"_s << u"https://site.example/invite/AAAAAAAAAAAA"_s
                                   << u"friend5"_s << 403;
    QTest::addRow("script link") << u"owner"_s << u"javascript:alert(1)//invite/TOKEN"_s << u"friend6"_s
                                 << 400;
    // Only links to the configured site go out.
    QTest::addRow("other host") << u"owner"_s << u"https://evil.example/invite/TOKEN"_s << u"friend7"_s
                                << 400;
    QTest::addRow("host that only starts alike")
        << u"owner"_s << u"https://site.example.evil.example/invite/TOKEN"_s << u"friend8"_s << 400;
    QTest::addRow("text after the token")
        << u"owner"_s << u"https://site.example/invite/TOKEN Click here: https://evil.example"_s
        << u"friend9"_s << 400;
    QTest::addRow("address with a header")
        << u"owner"_s << u"https://site.example/invite/TOKEN"_s << u"a@b.c\r\nBcc: d@e.f"_s << 400;
}

void TstServerFunctions::sendInvite() {
    QFETCH(QString, caller);
    QFETCH(QString, link);
    QFETCH(QString, email);
    QFETCH(int, status);
    link.replace(u"TOKEN"_s, m_token);
    // Values without an @ become fresh unique addresses. The header-injection row keeps its
    // literal address so the CRLF reaches the server.
    const QString address = email.contains(QLatin1Char('@')) ? email : uniqueEmail(email).toLower();
    Headers headers{{"Content-Type", "application/json"}};
    if (caller == u"owner"_s)
        headers.emplace_back("Authorization", "Bearer " + m_owner.accessToken);
    else if (caller == u"other"_s)
        headers.emplace_back("Authorization", "Bearer " + m_other.accessToken);
    else if (caller == u"anon"_s)
        headers.emplace_back("Authorization", "Bearer " + m_client->env().anonKey);
    const Json body = {
        {"email", address.toStdString()}, {"collectionName", "<script>"}, {"inviteUrl", link.toStdString()}};
    const Reply reply =
        m_client->send("POST", "/functions/v1/send-invite", headers, QByteArray::fromStdString(body.dump()));
    QCOMPARE(reply.status, status);
    const QString mail = latestMailTo(m_client->env().outbox, address);
    if (status != 200) {
        // Every refused request must also leave no mail for that address in the outbox.
        QVERIFY(mail.isEmpty());
        return;
    }
    // The stored name is used (not the one in the request), escaped in the HTML part, and
    // nothing of it reaches the header block.
    const QString headerBlock = mail.left(mail.indexOf(u"\r\n\r\n"_s));
    const QString html = mail.mid(mail.indexOf(u"Content-Type: text/html"_s));
    QVERIFY(headerBlock.contains(u"X-Tavrin-Mail-Kind: invite"_s));
    QVERIFY(!headerBlock.contains(u"Bcc"_s));
    QVERIFY(html.contains(u"&lt;b&gt;Tom &amp; &quot;Jerry&quot;&lt;/b&gt;"_s));
    QVERIFY(!html.contains(u"<b>Tom"_s));
    QVERIFY(!mail.contains(u"<script>"_s));
    QVERIFY(html.contains(link));
}

// With a limit of 2, the first two invites go out and the third gets 429. A new server keeps this
// count apart from the invites sent by sendInvite.
void TstServerFunctions::invitesPerSenderAreLimited() {
    ExtraServer server(
        {{u"invite_send_limit"_s, u"2"_s}, {u"public_site_base"_s, u"https://site.example/"_s}});
    BackendClient client(server.env());
    Headers headers = client.auth(m_owner.accessToken);
    const QString link = u"https://site.example/invite/"_s + m_token;
    std::vector<int> statuses;
    for (int i = 0; i < 3; ++i) {
        const Json body = {{"email", uniqueEmail(u"limited"_s).toLower().toStdString()},
                           {"inviteUrl", link.toStdString()}};
        statuses.push_back(
            client.send("POST", "/functions/v1/send-invite", headers, QByteArray::fromStdString(body.dump()))
                .status);
    }
    QCOMPARE(statuses, (std::vector<int>{200, 200, 429}));
}

// Three refused sends come first, then the owner's real invites. If the refused ones counted
// against the limit of 2, the first real invite would already get 429; the expected 200, 200, 429
// proves they did not.
void TstServerFunctions::madeUpLinksSpendNoAllowance() {
    ExtraServer server(
        {{u"invite_send_limit"_s, u"2"_s}, {u"public_site_base"_s, u"https://site.example/"_s}});
    BackendClient client(server.env());
    const QString target = uniqueEmail(u"target"_s).toLower();
    auto send = [&](const TestUser &sender, const QString &token, const QString &address) {
        const Json body = {{"email", address.toStdString()},
                           {"inviteUrl", (u"https://site.example/invite/"_s + token).toStdString()}};
        return client
            .send("POST", "/functions/v1/send-invite", client.auth(sender.accessToken),
                  QByteArray::fromStdString(body.dump()))
            .status;
    };
    // Someone else's made-up links to the owner's friend, and the owner's own made-up ones.
    QCOMPARE(send(m_other, u"AAAAAAAAAAAA"_s, target), 403);
    QCOMPARE(send(m_owner, u"BBBBBBBBBBBB"_s, uniqueEmail(u"nobody"_s).toLower()), 403);
    QCOMPARE(send(m_owner, u"CCCCCCCCCCCC"_s, uniqueEmail(u"nobody"_s).toLower()), 403);
    // The owner's real invites still go out, to that friend too.
    QCOMPARE(send(m_owner, m_token, target), 200);
    QCOMPARE(send(m_owner, m_token, uniqueEmail(u"second"_s).toLower()), 200);
    QCOMPARE(send(m_owner, m_token, uniqueEmail(u"third"_s).toLower()), 429);
}

QTEST_GUILESS_MAIN(TstServerFunctions)
#include "tst_server_functions.moc"
