// What one client can make the server hold, each on a server of its own: answers a client
// never reads, downloads it never takes, bodies sent without a valid token, and bodies that
// together would outgrow the server's budget. The server's resident memory is read from
// /proc between the steps; no step is timed.
#include "backend_client.h"

#include <QTcpSocket>
#include <QTest>
#include <QUrl>
#include <QUuid>

using namespace tavrin::test;
using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kMiB = 1024 * 1024;

// A connection whose reading side takes almost nothing, like a client that never reads.
std::unique_ptr<QTcpSocket> stubbornClient(const BackendEnv &env) {
    const QUrl base(env.url);
    auto socket = std::make_unique<QTcpSocket>();
    socket->setReadBufferSize(1024);
    socket->connectToHost(base.host(), quint16(base.port()));
    socket->waitForConnected(10000);
    return socket;
}

// What the server answers on a fresh connection within `wait`, without sending a body.
QByteArray answerToHead(const BackendEnv &env, const QByteArray &head, int waitMs) {
    const QUrl base(env.url);
    QTcpSocket socket;
    socket.connectToHost(base.host(), quint16(base.port()));
    socket.waitForConnected(10000);
    socket.write(head);
    QByteArray answer;
    for (int waited = 0; waited < waitMs && !answer.contains("\r\n\r\n"); waited += 50) {
        socket.waitForReadyRead(50);
        answer += socket.readAll();
    }
    return answer;
}

bool healthy(BackendClient &client) {
    return client.send("GET", "/auth/v1/health").status == 200;
}

} // namespace

class TstServerResourceLimits : public QObject {
    Q_OBJECT

private slots:
    void pipelinedAnswersNeverReadStayBounded();
    void downloadsNeverTakenStayBounded();
    void storageBodyWaitsForCredentials();
    void bodiesShareOneBudget();
    void oneCallersSlowRequestsLeaveOthersThePool();
};

void TstServerResourceLimits::pipelinedAnswersNeverReadStayBounded() {
    ExtraServer server({});
    BackendClient client(server.env());
    const TestUser user = signUp(client, u"pipeline"_s);
    Json rows = Json::array();
    for (int i = 0; i < 50; ++i)
        rows.push_back({{"title", std::string(400, 'a' + i % 26)}});
    QCOMPARE(client
                 .send("POST", "/rest/v1/bookmarks", client.auth(user.accessToken),
                       QByteArray::fromStdString(rows.dump()))
                 .status,
             201);
    const qint64 before = residentBytes(server.pid());
    QVERIFY(before > 0);

    const QByteArray request =
        "GET /rest/v1/bookmarks?select=* HTTP/1.1\r\nHost: x\r\napikey: " + server.env().anonKey +
        "\r\nAuthorization: Bearer " + user.accessToken + "\r\n\r\n";
    const auto socket = stubbornClient(server.env());
    // Eight seconds of requests, as fast as the server takes them.
    for (int round = 0; round < 400; ++round) {
        if (socket->bytesToWrite() < 64 * 1024)
            for (int i = 0; i < 50; ++i)
                socket->write(request);
        QTest::qWait(20);
    }
    const qint64 grown = residentBytes(server.pid()) - before;
    QVERIFY2(grown < 32 * kMiB, qPrintable(u"the server grew by %1 MiB"_s.arg(grown / kMiB)));
    QVERIFY(healthy(client));
}

void TstServerResourceLimits::downloadsNeverTakenStayBounded() {
    ExtraServer server({});
    BackendClient client(server.env());
    const TestUser user = signUp(client, u"downloads"_s);
    const QByteArray path = "/storage/v1/object/bookmark-files/" + user.id.toUtf8() + "/big.bin";
    const Reply uploaded = client.send(
        "POST", path,
        {{"Authorization", "Bearer " + user.accessToken}, {"Content-Type", "application/octet-stream"}},
        QByteArray(25 * kMiB, 'z'));
    QCOMPARE(uploaded.status, 200);
    // Let the upload's buffers go before measuring.
    QTest::qWait(500);
    const qint64 before = residentBytes(server.pid());

    std::vector<std::unique_ptr<QTcpSocket>> readers;
    for (int i = 0; i < 20; ++i) {
        readers.push_back(stubbornClient(server.env()));
        readers.back()->write("GET " + path + " HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " +
                              user.accessToken + "\r\n\r\n");
    }
    QTest::qWait(3000);
    const qint64 grown = residentBytes(server.pid()) - before;
    QVERIFY2(grown < 100 * kMiB, qPrintable(u"the server grew by %1 MiB"_s.arg(grown / kMiB)));
    // The file itself still arrives whole for a client that reads it.
    const Reply whole = client.send("GET", path, {{"Authorization", "Bearer " + user.accessToken}});
    QCOMPARE(whole.status, 200);
    QCOMPARE(whole.body.size(), 25 * kMiB);
    QCOMPARE(whole.body.count('z'), 25 * kMiB);
}

void TstServerResourceLimits::storageBodyWaitsForCredentials() {
    ExtraServer server({});
    BackendClient client(server.env());
    // 50 MiB announced with a token that does not verify: refused at once, body unsent.
    const QByteArray answer =
        answerToHead(server.env(),
                     "POST /storage/v1/object/bookmark-files/x/a.bin HTTP/1.1\r\nHost: x\r\n"
                     "Authorization: Bearer not.a.token\r\nContent-Length: 52428800\r\n\r\n",
                     5000);
    QVERIFY2(answer.startsWith("HTTP/1.1 400"), answer.constData());
    QVERIFY(answer.contains("InvalidJWT"));
    QVERIFY(healthy(client));
}

void TstServerResourceLimits::bodiesShareOneBudget() {
    ExtraServer server({{u"body_memory_budget_mb"_s, u"4"_s}});
    BackendClient client(server.env());
    const QByteArray head =
        "POST /rest/v1/rpc/get_invite_info HTTP/1.1\r\nHost: x\r\napikey: " + server.env().anonKey +
        "\r\nContent-Length: 3145728\r\n\r\n";
    // The first body holds three of the four MiB while it arrives.
    const QUrl base(server.env().url);
    QTcpSocket first;
    first.connectToHost(base.host(), quint16(base.port()));
    QVERIFY(first.waitForConnected(10000));
    first.write(head + "{\"p_token\":");
    first.waitForBytesWritten(1000);
    QTest::qWait(300);
    const QByteArray refused = answerToHead(server.env(), head, 5000);
    QVERIFY2(refused.startsWith("HTTP/1.1 503"), refused.constData());
    QVERIFY(refused.toLower().contains("retry-after:"));
    // Once the first goes, the budget is free again.
    first.abort();
    QTest::qWait(300);
    const Reply small =
        client.send("POST", "/rest/v1/rpc/get_invite_info", client.auth(), R"({"p_token":"abc"})");
    QCOMPARE(small.status, 200);
    const QByteArray later = answerToHead(server.env(), head, 1000);
    QVERIFY2(!later.startsWith("HTTP/1.1 503"), later.constData());
}

void TstServerResourceLimits::oneCallersSlowRequestsLeaveOthersThePool() {
    ExtraServer server({{u"pool_size"_s, u"4"_s}, {u"user_pool_share"_s, u"2"_s}});
    BackendClient client(server.env());
    const TestUser hog = signUp(client, u"hog"_s);
    const TestUser other = signUp(client, u"other"_s);
    QCOMPARE(client
                 .send("POST", "/rest/v1/bookmarks", client.auth(hog.accessToken),
                       QByteArray(R"({"title":")") + QByteArray(40, 'a') + "\"}")
                 .status,
             201);
    // Eight requests that each run until the statement time-out (seconds).
    const QUrl base(server.env().url);
    std::vector<std::unique_ptr<QTcpSocket>> slow;
    for (int i = 0; i < 8; ++i) {
        slow.push_back(std::make_unique<QTcpSocket>());
        slow.back()->connectToHost(base.host(), quint16(base.port()));
        QVERIFY(slow.back()->waitForConnected(5000));
        slow.back()->write("GET /rest/v1/bookmarks?select=id&" + runawayFilter() +
                           " HTTP/1.1\r\nHost: x\r\napikey: " + server.env().anonKey +
                           "\r\nAuthorization: Bearer " + hog.accessToken + "\r\n\r\n");
        slow.back()->waitForBytesWritten(1000);
    }
    QTest::qWait(500);
    // The other user's read is answered while every slow one still runs or waits.
    const Reply read = client.send("GET", "/rest/v1/bookmarks?select=id", client.auth(other.accessToken));
    QCOMPARE(read.status, 200);
    for (const auto &socket : slow)
        QCOMPARE(socket->bytesAvailable(), 0);
    for (const auto &socket : slow)
        socket->abort();
}

QTEST_GUILESS_MAIN(TstServerResourceLimits)
#include "tst_server_resource_limits.moc"
