// Hostile requests against the real server, each on a server of its own so that a failure
// cannot take the shared one down: values of the wrong type, nesting without end, bodies and
// headers beyond every limit, clients that never finish a request or never leave, and
// queries that would run for minutes. Every one ends in a clean answer, and the server goes
// on serving.
#include "backend_client.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>

using namespace tavrin::test;
using namespace Qt::StringLiterals;

namespace {

// The result of one raw socket exchange. `status` is the three-digit code from an HTTP/1.1 status
// line, or 0 when the text starts any other way, including when nothing was sent. `text` holds
// every byte read. `closed` tells whether the socket had left the connected state by the end.
struct RawAnswer {
    int status = 0;
    QByteArray text;
    bool closed = false;
};

// Collects what the server sends on a socket until it closes it or `wait` has passed.
RawAnswer collect(QTcpSocket &socket, std::chrono::milliseconds wait) {
    RawAnswer out;
    QEventLoop loop;
    // Bytes are appended as they arrive, so nothing is lost when the loop ends on a disconnect
    // before the final read.
    QObject::connect(&socket, &QTcpSocket::readyRead, &loop, [&] { out.text += socket.readAll(); });
    QObject::connect(&socket, &QTcpSocket::disconnected, &loop, &QEventLoop::quit);
    QTimer::singleShot(wait, &loop, &QEventLoop::quit);
    // The loop only runs while the socket is connected. A socket the server has already closed
    // will not emit disconnected again, so without this check the call would sit out the whole
    // `wait`.
    if (socket.state() == QAbstractSocket::ConnectedState)
        loop.exec();
    // This picks up bytes that arrived before the loop began, or after the last readyRead.
    out.text += socket.readAll();
    out.closed = socket.state() != QAbstractSocket::ConnectedState;
    // Example: text starting "HTTP/1.1 408 Request Timeout" gives mid(9, 3) = "408", so status is
    // 408. Any other start, an HTTP/1.0 status line among them, gives 0.
    out.status = out.text.startsWith("HTTP/1.1 ") ? out.text.mid(9, 3).toInt() : 0;
    return out;
}

// Sends the bytes as given on a fresh connection, with no framing added. The caller's bytes
// therefore decide whether the request head is complete. Collection returns early only if the
// server closes the connection.
RawAnswer exchange(const BackendEnv &env, const QByteArray &request, std::chrono::milliseconds wait) {
    const auto socket = connectTo(env);
    socket->write(request);
    return collect(*socket, wait);
}

// Each hostile case ends with this check: a fresh health request through the client must still get
// 200.
bool healthy(BackendClient &client) {
    return client.send("GET", "/auth/v1/health").status == 200;
}

// Depth d gives 2d bytes of balanced brackets. For example, nested(2) is "[[]]", so 50000 levels
// make a 100000-byte body.
QByteArray nested(int depth) {
    return QByteArray(depth, '[') + QByteArray(depth, ']');
}

} // namespace

class TstServerHostileRequests : public QObject {
    Q_OBJECT

private slots:
    void realtimeValuesOfTheWrongType();
    void deepNesting_data();
    void deepNesting();
    void oversizedRequests_data();
    void oversizedRequests();
    void slowAndIdleClients();
    void drippedBodyIsCutOff();
    void framingOutsideTheStandard_data();
    void framingOutsideTheStandard();
    void http10KeepAliveIsConfirmed();
    void connectionsPerAddressAreCapped();
    void runawayQueryEndsAtItsTimeout();
    void clientHangingUpStopsItsQuery();
    void authAnswersWhileRestIsBusy();
};

void TstServerHostileRequests::realtimeValuesOfTheWrongType() {
    ExtraServer server({});
    BackendClient client(server.env());
    QString url = server.env().url;
    // The realtime socket is served at the same base URL, so only the scheme changes from http to
    // ws.
    url.replace(u"http://"_s, u"ws://"_s);
    QWebSocket socket;
    QStringList received;
    QObject::connect(&socket, &QWebSocket::textMessageReceived, &socket,
                     [&received](const QString &text) { received << text; });
    QEventLoop loop;
    QObject::connect(&socket, &QWebSocket::connected, &loop, &QEventLoop::quit);
    // The timer caps the wait for the connected signal at 5 s. The state check after the loop is
    // what fails the test if the connection never came up.
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    socket.open(
        QUrl(url + u"/realtime/v1/websocket?vsn=1.0.0&apikey="_s + QString::fromUtf8(server.env().anonKey)));
    loop.exec();
    QCOMPARE(socket.state(), QAbstractSocket::ConnectedState);
    // A join whose postgres_changes event is the number 5 instead of a string. The server must
    // answer with a phx_reply whose status is error, and must not drop the socket or fail.
    const Json join = {
        {"topic", "realtime:x"},
        {"event", "phx_join"},
        {"ref", "1"},
        {"payload",
         {{"config", {{"postgres_changes", Json::array({{{"event", 5}, {"schema", "public"}}})}}}}}};
    socket.sendTextMessage(QString::fromStdString(join.dump()));
    QTRY_VERIFY_WITH_TIMEOUT(!received.isEmpty(), 5000);
    // The third argument turns exceptions off, so malformed text does not throw at this point.
    const Json reply = Json::parse(received.front().toStdString(), nullptr, false);
    // Comparing dump() output checks the JSON type as well as the text: the event must be the
    // string phx_reply.
    QCOMPARE(reply["event"].dump(), std::string("\"phx_reply\""));
    QCOMPARE(reply["payload"]["status"].dump(), std::string("\"error\""));
    QVERIFY(healthy(client));
}

void TstServerHostileRequests::deepNesting_data() {
    QTest::addColumn<QByteArray>("verb");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("signedIn");

    // 50000 levels of arrays make a 100000-byte body, shared by every body row below.
    const QByteArray deep = nested(50000);
    // or=(and(and(...(id.eq.1)...)))
    auto tree = [](int depth) {
        QByteArray out = "or=(";
        for (int i = 0; i < depth; ++i)
            out += "and(";
        // tree(d) opens d and-groups inside "or=(" and closes d + 1 parentheses, the extra one for
        // the or. For example, tree(2) is or=(and(and(id.eq.1))): 4 + 8 + 7 + 3 = 22 bytes.
        return out + "id.eq.1" + QByteArray(depth + 1, ')');
    };
    const QByteArray shallowTree = tree(40);
    // At 10000 levels the query alone is 4 + 40000 + 7 + 10001 = 50012 bytes. That is over the 32
    // KiB that the check below allows for a 431 answer.
    QTest::addRow("filter tree 10000 deep")
        << QByteArray("GET") << "/rest/v1/bookmarks?" + tree(10000) << QByteArray() << false;
    // Forty levels is short enough to reach the filter parser, so only 400 passes for this row.
    QTest::addRow("filter tree 40 deep")
        << QByteArray("GET") << "/rest/v1/bookmarks?" + shallowTree << QByteArray() << false;
    QTest::addRow("table body") << QByteArray("POST") << QByteArray("/rest/v1/bookmarks") << deep << true;
    QTest::addRow("rpc body") << QByteArray("POST") << QByteArray("/rest/v1/rpc/get_invite_info") << deep
                              << false;
    QTest::addRow("sign-up body") << QByteArray("POST") << QByteArray("/auth/v1/signup") << deep << false;
    QTest::addRow("storage body") << QByteArray("POST")
                                  << QByteArray("/storage/v1/object/sign/bookmark-files/a.txt") << deep
                                  << true;
    QTest::addRow("function body") << QByteArray("POST") << QByteArray("/functions/v1/send-invite") << deep
                                   << true;
    // Here the nesting sits inside an object field. The tags value is only 100 levels deep, yet
    // the row still expects 400.
    QTest::addRow("object nested in an object")
        << QByteArray("POST") << QByteArray("/rest/v1/bookmarks")
        << QByteArray(R"({"title":"x","tags":)") + nested(100) + "}" << true;
}

void TstServerHostileRequests::deepNesting() {
    QFETCH(QByteArray, verb);
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, body);
    QFETCH(bool, signedIn);
    ExtraServer server({});
    BackendClient client(server.env());
    // Only rows marked signedIn sign a user up and send its token. The other rows pass an empty
    // token to client.auth.
    const QByteArray token = signedIn ? signUp(client, u"deep"_s).accessToken : QByteArray();
    const Reply reply = client.send(verb, path, client.auth(token), body);
    // The whole tree is too long a request line already; shallower ones reach the parser.
    QVERIFY2(reply.status == 400 || (reply.status == 431 && path.size() > 32 * 1024),
             qPrintable(QString::number(reply.status) + u' ' + QString::fromUtf8(reply.body.left(200))));
    QVERIFY(healthy(client));
}

void TstServerHostileRequests::oversizedRequests_data() {
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("withKey");
    QTest::addColumn<int>("status");

    // A Content-Length of 629145600 is 600 × 1048576 bytes, i.e. 600 MiB. The head has no closing
    // blank line yet, because the test first appends an optional apikey header and then the blank
    // line.
    const QByteArray huge =
        "POST /rest/v1/bookmarks HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
        "Content-Length: 629145600\r\n";
    const QByteArray chunked =
        "POST /rest/v1/rpc/get_invite_info HTTP/1.1\r\nHost: x\r\nConnection: close\r\n"
        "Content-Type: application/json\r\nTransfer-Encoding: chunked\r\n";
    // Without a key, the row expects 401 even though the same huge length is announced. With a
    // key, the announced length alone must bring 413, since no body bytes are sent.
    QTest::addRow("huge body without a key") << huge << QByteArray() << false << 401;
    QTest::addRow("huge body with a key") << huge << QByteArray() << true << 413;
    // 600 MiB announced in one chunk.
    QTest::addRow("huge chunked body") << chunked << "25800000\r\n" + QByteArray(1024, 'x') << true << 413;
    // Chunk sizes are hex. "10" is 16 bytes, exactly {"p_token":"abc". A one-byte chunk then
    // carries the closing brace, and the zero chunk ends the body. The 200 shows that a chunked
    // body within the limits still works.
    QTest::addRow("small chunked body")
        << chunked << QByteArray("10\r\n{\"p_token\":\"abc\"\r\n1\r\n}\r\n0\r\n\r\n") << true << 200;
    // A single 64 KiB header value; the row expects 431.
    QTest::addRow("huge header") << "GET /auth/v1/health HTTP/1.1\r\nHost: x\r\nX-Big: " +
                                        QByteArray(64 * 1024, 'x') + "\r\n"
                                 << QByteArray() << true << 431;
    // The storage upload path must also refuse an announced 600 MiB body with 413.
    QTest::addRow("huge storage body")
        << QByteArray("POST /storage/v1/object/bookmark-files/x/a.bin HTTP/1.1\r\n"
                      "Host: x\r\nContent-Length: 629145600\r\n")
        << QByteArray() << true << 413;
}

void TstServerHostileRequests::oversizedRequests() {
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, body);
    QFETCH(bool, withKey);
    QFETCH(int, status);
    ExtraServer server({});
    BackendClient client(server.env());
    // The key header goes in before the blank line that ends the head. The body, empty in every
    // row except the chunked ones, follows it.
    if (withKey)
        request += "apikey: " + server.env().anonKey + "\r\n";
    request += "\r\n" + body;
    const RawAnswer answer = exchange(server.env(), request, std::chrono::seconds(10));
    QCOMPARE(answer.status, status);
    QVERIFY(healthy(client));
}

void TstServerHostileRequests::slowAndIdleClients() {
    // Short time-outs, so that each stalled client below is dealt with well within its 10 s wait.
    ExtraServer server({{u"header_timeout"_s, u"1"_s}, {u"idle_timeout"_s, u"2"_s}});
    BackendClient client(server.env());
    // Half a request head, then nothing: answered with 408 and closed.
    const RawAnswer partial =
        exchange(server.env(), "GET /auth/v1/health HTTP/1.1\r\nHost: x\r\n", std::chrono::seconds(10));
    QCOMPARE(partial.status, 408);
    QVERIFY(partial.closed);
    // A body announced but never sent: the same.
    const RawAnswer noBody = exchange(
        server.env(),
        "POST /auth/v1/signup HTTP/1.1\r\nHost: x\r\nContent-Length: 10\r\napikey: " + server.env().anonKey +
            "\r\n\r\n{",
        std::chrono::seconds(10));
    QCOMPARE(noBody.status, 408);
    // A connection that never says anything is closed.
    const auto idle = connectTo(server.env());
    const RawAnswer silent = collect(*idle, std::chrono::seconds(10));
    QVERIFY(silent.closed);
    QCOMPARE(silent.status, 0);
    QVERIFY(healthy(client));
}

void TstServerHostileRequests::drippedBodyIsCutOff() {
    // Writing one byte per second keeps the 3 s idle timer from expiring but stays far below
    // min_body_rate, so only the rate rule can end this request.
    ExtraServer server(
        {{u"header_timeout"_s, u"1"_s}, {u"idle_timeout"_s, u"3"_s}, {u"min_body_rate"_s, u"100"_s}});
    BackendClient client(server.env());
    const auto socket = connectTo(server.env());
    socket->write("POST /auth/v1/signup HTTP/1.1\r\nHost: x\r\nContent-Length: 1000\r\napikey: " +
                  server.env().anonKey + "\r\n\r\n{");
    // A byte a second keeps the idle timer from ever running out.
    QByteArray answer;
    // At most eight one-second rounds, stopping as soon as the server closes. Bytes read inside
    // the loop are kept, since the 408 may arrive there.
    for (int i = 0; i < 8 && socket->state() == QAbstractSocket::ConnectedState; ++i) {
        QTest::qWait(1000);
        socket->write(" ");
        // Pushes the byte out within this round instead of leaving it queued until the next wait.
        socket->waitForBytesWritten(100);
        answer += socket->readAll();
    }
    // A last 2 s gathers whatever is still in flight, along with the close itself.
    const RawAnswer rest = collect(*socket, std::chrono::seconds(2));
    answer += rest.text;
    QVERIFY2(answer.startsWith("HTTP/1.1 408"), answer.constData());
    QVERIFY(rest.closed);
    QVERIFY(healthy(client));
}

void TstServerHostileRequests::framingOutsideTheStandard_data() {
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("status");
    const QByteArray chunked =
        "POST /rest/v1/rpc/get_invite_info HTTP/1.1\r\nHost: x\r\nConnection: close\r\n"
        "Content-Type: application/json\r\nTransfer-Encoding: chunked\r\napikey: KEY\r\n\r\n";
    const QByteArray body = "{\"p_token\":\"abc\"}";
    // The body is 17 bytes and hex 11 is 17, so the rows differ only in how the chunk-size line is
    // spelled.
    auto withSize = [&](const QByteArray &size) { return chunked + size + "\r\n" + body + "\r\n0\r\n\r\n"; };
    QTest::addRow("plain chunk size") << withSize("11") << 200;
    // Whitespace between the size and a chunk extension is accepted. A 0x prefix, a sign or
    // leading whitespace each bring 400.
    QTest::addRow("size before an extension, with space") << withSize("11 ;a=b") << 200;
    QTest::addRow("0x prefix") << withSize("0x11") << 400;
    QTest::addRow("plus sign") << withSize("+11") << 400;
    QTest::addRow("minus sign") << withSize("-11") << 400;
    QTest::addRow("leading space") << withSize(" 11") << 400;
    // A lone CR between two headers must be refused, not read as a line end.
    QTest::addRow("bare CR in a header")
        << QByteArray("GET /auth/v1/health HTTP/1.1\r\nHost: x\r\nX-A: b\rX-C: d\r\napikey: KEY\r\n\r\n")
        << 400;
    // Transfer-Encoding in an HTTP/1.0 request brings 400 even though the chunked body itself is
    // well formed.
    QTest::addRow("transfer coding in HTTP/1.0")
        << "POST /rest/v1/rpc/get_invite_info HTTP/1.0\r\nHost: x\r\nTransfer-Encoding: chunked\r\n"
           "Content-Type: application/json\r\napikey: KEY\r\n\r\n11\r\n" +
               body + "\r\n0\r\n\r\n"
        << 400;
}

void TstServerHostileRequests::framingOutsideTheStandard() {
    QFETCH(QByteArray, request);
    QFETCH(int, status);
    ExtraServer server({});
    BackendClient client(server.env());
    // The data rows carry the placeholder KEY because the anon key is only known once the server
    // exists.
    request.replace("KEY", server.env().anonKey);
    const RawAnswer answer = exchange(server.env(), request, std::chrono::seconds(5));
    QVERIFY2(answer.status == status, answer.text.left(300).constData());
    QVERIFY(healthy(client));
}

void TstServerHostileRequests::http10KeepAliveIsConfirmed() {
    ExtraServer server({});
    const auto socket = connectTo(server.env());
    const QByteArray request =
        "GET /auth/v1/health HTTP/1.0\r\nConnection: keep-alive\r\napikey: " + server.env().anonKey +
        "\r\n\r\n";
    // Two rounds on one socket. The second round only gets an answer if the first one left the
    // connection open.
    for (int i = 0; i < 2; ++i) {
        socket->write(request);
        QByteArray answer;
        // Polls in 50 ms steps, for up to 5 s, until the end of the response head appears.
        for (int waited = 0; waited < 5000 && !answer.contains("\r\n\r\n"); waited += 50) {
            socket->waitForReadyRead(50);
            answer += socket->readAll();
        }
        QVERIFY2(answer.startsWith("HTTP/1.1 200"), answer.constData());
        // The reply must state keep-alive, since an HTTP/1.0 connection otherwise ends after one
        // response.
        QVERIFY2(answer.toLower().contains("\r\nconnection: keep-alive\r\n"), answer.constData());
        QCOMPARE(socket->state(), QAbstractSocket::ConnectedState);
    }
}

void TstServerHostileRequests::connectionsPerAddressAreCapped() {
    // Six held connections fill the cap exactly. The 30 s idle timeout keeps them from timing out
    // while the test runs.
    ExtraServer server({{u"max_connections_per_address"_s, u"6"_s}, {u"idle_timeout"_s, u"30"_s}});
    std::vector<std::unique_ptr<QTcpSocket>> held;
    for (int i = 0; i < 6; ++i)
        held.push_back(connectTo(server.env()));
    // The pause gives the server time to accept all six connections before the seventh arrives.
    QTest::qWait(200);
    const RawAnswer refused = collect(*connectTo(server.env()), std::chrono::seconds(5));
    QCOMPARE(refused.status, 503);
    QVERIFY(refused.closed);
    // The held connections are served, and room comes back once they go.
    held.front()->write("GET /auth/v1/health HTTP/1.1\r\nHost: x\r\napikey: " + server.env().anonKey +
                        "\r\n\r\n");
    // Passes when data is already buffered or arrives within a 100 ms wait. QTRY repeats that
    // check for up to 5 s.
    QTRY_VERIFY_WITH_TIMEOUT(held.front()->bytesAvailable() > 0 || held.front()->waitForReadyRead(100), 5000);
    QVERIFY(held.front()->readAll().startsWith("HTTP/1.1 200"));
    // Closing the held sockets frees the slots. The health check is retried for up to 5 s because
    // the server may notice the closes only after a while.
    held.clear();
    BackendClient client(server.env());
    QTRY_VERIFY_WITH_TIMEOUT(healthy(client), 5000);
}

void TstServerHostileRequests::runawayQueryEndsAtItsTimeout() {
    ExtraServer server({});
    BackendClient client(server.env());
    const TestUser user = signUp(client, u"runaway"_s);
    // The user first gets one bookmark of its own, and the insert must succeed with 201 before the
    // slow read is tried.
    QCOMPARE(client
                 .send("POST", "/rest/v1/bookmarks", client.auth(user.accessToken),
                       QByteArray(R"({"title":")") + QByteArray(40, 'a') + "\"}")
                 .status,
             201);
    const Reply reply =
        client.send("GET", "/rest/v1/bookmarks?select=id&" + runawayFilter(), client.auth(user.accessToken));
    QCOMPARE(reply.status, 500);
    // 57014 is the PostgreSQL SQLSTATE for a cancelled statement. Here it must come back as a 500
    // whose body carries that code.
    QCOMPARE(reply.json()["code"].dump(), std::string("\"57014\""));
}

void TstServerHostileRequests::clientHangingUpStopsItsQuery() {
    // With a pool of one connection, any request that needs the database waits for as long as the
    // runaway query holds it.
    ExtraServer server({{u"pool_size"_s, u"1"_s}});
    BackendClient client(server.env());
    const TestUser user = signUp(client, u"hangup"_s);
    QCOMPARE(client
                 .send("POST", "/rest/v1/bookmarks", client.auth(user.accessToken),
                       QByteArray(R"({"title":")") + QByteArray(40, 'a') + "\"}")
                 .status,
             201);
    {
        const auto socket = connectTo(server.env());
        socket->write("GET /rest/v1/bookmarks?select=id&" + runawayFilter() +
                      " HTTP/1.1\r\nHost: x\r\napikey: " + server.env().anonKey +
                      "\r\nAuthorization: Bearer " + user.accessToken + "\r\n\r\n");
        socket->waitForBytesWritten(1000);
        // Half a second lets the server start the query before the client drops the connection.
        QTest::qWait(500);
        socket->abort();
    }
    // The only connection of the pool is free again long before the statement time-out
    // (8 s) would have freed it.
    QElapsedTimer clock;
    clock.start();
    const Reply next = client.send("GET", "/rest/v1/bookmarks?select=id", client.auth(user.accessToken));
    QCOMPARE(next.status, 200);
    // 6000 ms is below the 8 s statement time-out, so passing shows that the hang-up itself freed
    // the pool connection.
    QVERIFY2(clock.elapsed() < 6000, qPrintable(QString::number(clock.elapsed())));
}

void TstServerHostileRequests::authAnswersWhileRestIsBusy() {
    ExtraServer server({{u"pool_size"_s, u"1"_s}});
    BackendClient client(server.env());
    const TestUser user = signUp(client, u"busy"_s);
    QCOMPARE(client
                 .send("POST", "/rest/v1/bookmarks", client.auth(user.accessToken),
                       QByteArray(R"({"title":")") + QByteArray(40, 'a') + "\"}")
                 .status,
             201);
    QNetworkAccessManager nam;
    QNetworkRequest slow(
        QUrl::fromEncoded(server.env().url.toUtf8() + "/rest/v1/bookmarks?select=id&" + runawayFilter()));
    slow.setRawHeader("apikey", server.env().anonKey);
    slow.setRawHeader("Authorization", "Bearer " + user.accessToken);
    // The reply is deleted when it goes out of scope, and it is aborted below once the sign-in has
    // answered.
    const std::unique_ptr<QNetworkReply> busy(nam.get(slow));
    QTest::qWait(500);
    const Reply signIn = client.send(
        "POST", "/auth/v1/token?grant_type=password", client.auth(),
        QByteArray::fromStdString(
            Json{{"email", user.email.toStdString()}, {"password", user.password.toStdString()}}.dump()));
    QCOMPARE(signIn.status, 200);
    // The slow read must still be running at this point. That shows the single pool connection was
    // busy while the sign-in got its 200.
    QVERIFY(!busy->isFinished());
    busy->abort();
}

QTEST_GUILESS_MAIN(TstServerHostileRequests)
#include "tst_server_hostile_requests.moc"
