// The realtime endpoint under use that outlives or outnumbers its subscribers, each on a server
// of its own: thousands of connects and closes, anonymous subscribers beside signed-in ones,
// and sockets joining far more channels than any client needs.
#include "phoenix_socket.h"

#include <QElapsedTimer>
#include <QTest>
#include <QWebSocket>

using namespace tavrin::test;
using namespace Qt::StringLiterals;

namespace {

// True only when the auth health route answers 200; each stress slot ends by checking that the
// server still answers.
bool healthy(BackendClient &client) {
    return client.send("GET", "/auth/v1/health").status == 200;
}

// Same insert as in the realtime test: return=representation gives an array of inserted rows, and
// element 0 holds the new id.
QString createCollection(BackendClient &client, const TestUser &owner, const QString &name) {
    Headers headers = client.auth(owner.accessToken);
    headers.emplace_back("Prefer", "return=representation");
    const Reply reply =
        client.send("POST", "/rest/v1/collections?select=id", headers,
                    QByteArray::fromStdString(
                        Json{{"user_id", owner.id.toStdString()}, {"name", name.toStdString()}}.dump()));
    return QString::fromStdString(reply.json()[0]["id"].get<std::string>());
}

// Adds member to collection as a viewer through the owner's token; a failure returns only from
// this helper, while the slot goes on.
void invite(BackendClient &client, const TestUser &owner, const QString &collection, const TestUser &member) {
    const Reply reply =
        client.send("POST", "/rest/v1/rpc/invite_collaborator", client.auth(owner.accessToken),
                    QByteArray::fromStdString(Json{
                        {"p_collection_id", collection.toStdString()},
                        {"p_email", member.email.toLower().toStdString()},
                        {"p_role", "viewer"}}.dump()));
    QVERIFY2(reply.status < 300, reply.body.constData());
}

// Joins and waits for the reply; true when the join was accepted.
bool joined(PhoenixSocket &socket, const QString &topic, const Json &binding, const QByteArray &token,
            int ref) {
    // The same ref serves as message ref and join ref.
    socket.push(topic, u"phx_join"_s, joinPayload(binding, token), ref, ref);
    const Json reply = socket.next();
    // The second frame is consumed without checks, whatever it is, so the caller's next read
    // starts after the join's exchange.
    socket.next(); // the subscription notice
    return textOf(reply, "event") == "phx_reply" && reply["payload"]["status"] == "ok";
}

// The postgres_changes events among the next messages, waiting up to `waitMs` for each.
int changesReceived(PhoenixSocket &socket, int expected, int waitMs) {
    // Reads at most expected frames and stops at the first null from next(waitMs). Frames of other
    // events use up a read without counting: with expected 2, a system frame followed by one
    // change gives 1.
    int count = 0;
    for (int i = 0; i < expected; ++i) {
        const Json m = socket.next(waitMs);
        if (m.is_null())
            break;
        if (textOf(m, "event") == "postgres_changes")
            ++count;
    }
    return count;
}

} // namespace

class TstServerRealtimeAbuse : public QObject {
    Q_OBJECT

private slots:
    void connectsAndClosesGiveBackTheirSlots();
    void anonymousSubscriberLeavesOthersTheirEvents();
    void channelsPerSocketAreCapped();
};

void TstServerRealtimeAbuse::connectsAndClosesGiveBackTheirSlots() {
    // The cap is 64 per address and each wave is 32. Every wave must close fully before the next
    // opens, so two waves whose slots were never released would already fill the cap. The loop
    // runs 157 waves, 5024 connections in all.
    ExtraServer server({{u"max_connections_per_address"_s, u"64"_s}});
    BackendClient client(server.env());
    QString url = server.env().url;
    url.replace(u"http://"_s, u"ws://"_s);
    const QUrl endpoint(url + u"/realtime/v1/websocket?vsn=1.0.0&apikey="_s +
                        QString::fromUtf8(server.env().anonKey));
    constexpr int kWave = 32;
    for (int done = 0; done < 5000; done += kWave) {
        std::vector<std::unique_ptr<QWebSocket>> wave;
        int open = 0;
        for (int i = 0; i < kWave; ++i) {
            auto socket = std::make_unique<QWebSocket>();
            // The counters are captured by reference and raised in the sockets' signal handlers,
            // which run only while the QTRY waits spin the event loop.
            QObject::connect(socket.get(), &QWebSocket::connected, socket.get(), [&open] { ++open; });
            socket->open(endpoint);
            wave.push_back(std::move(socket));
        }
        // The message reports how many opened and after how many earlier connects, within 10 s.
        QTRY_VERIFY2_WITH_TIMEOUT(
            open == kWave, qPrintable(u"%1 of %2 opened after %3 connects"_s.arg(open).arg(kWave).arg(done)),
            10000);
        int closed = 0;
        for (const auto &socket : wave) {
            QObject::connect(socket.get(), &QWebSocket::disconnected, socket.get(), [&closed] { ++closed; });
            socket->close();
        }
        QTRY_COMPARE_WITH_TIMEOUT(closed, kWave, 10000);
    }
    QVERIFY(healthy(client));
}

// The three sockets are opened in this order so that anonymous subscribers come both before and
// after the owner's. All three join with the same collection binding, and two of them use the anon
// key as their token.
void TstServerRealtimeAbuse::anonymousSubscriberLeavesOthersTheirEvents() {
    ExtraServer server({});
    BackendClient client(server.env());
    const TestUser owner = signUp(client, u"rt-anon-owner"_s);
    const QString shared = createCollection(client, owner, u"Общая"_s);
    const Json binding = membershipBinding(u"collection_id"_s, shared);

    // Anonymous subscribers on both sides of the owner's in the server's order of sockets.
    PhoenixSocket anonBefore(server.env(), false);
    PhoenixSocket ownerSocket(server.env(), false);
    PhoenixSocket anonAfter(server.env(), false);
    QVERIFY(anonBefore.isOpen() && ownerSocket.isOpen() && anonAfter.isOpen());
    QVERIFY(joined(anonBefore, u"realtime:a"_s, binding, server.env().anonKey, 1));
    QVERIFY(joined(ownerSocket, u"realtime:o"_s, binding, owner.accessToken, 1));
    QVERIFY(joined(anonAfter, u"realtime:b"_s, binding, server.env().anonKey, 1));

    // Each invite adds a fresh signed-up member, giving two INSERTs that match the binding.
    for (int i = 0; i < 2; ++i)
        invite(client, owner, shared, signUp(client, u"rt-anon-member"_s));
    // Each of the two reads may wait up to 5 s; the owner must get both changes.
    QCOMPARE(changesReceived(ownerSocket, 2, 5000), 2);
    // Anonymous callers may not read membership rows.
    QCOMPARE(changesReceived(anonBefore, 1, 500), 0);
    // One read of up to 500 ms on each anonymous socket must produce no change event.
    QCOMPARE(changesReceived(anonAfter, 1, 500), 0);
}

// All 10000 joins, refs 1 to 10000, are pushed before any answer is read, so the server meets the
// whole burst at once.
void TstServerRealtimeAbuse::channelsPerSocketAreCapped() {
    ExtraServer server({});
    BackendClient client(server.env());
    const TestUser owner = signUp(client, u"rt-cap-owner"_s);
    const TestUser greedy = signUp(client, u"rt-cap-greedy"_s);
    const QString shared = createCollection(client, owner, u"Общая"_s);
    const Json binding = membershipBinding(u"collection_id"_s, shared);

    PhoenixSocket greedySocket(server.env(), false);
    PhoenixSocket ownerSocket(server.env(), false);
    QVERIFY(greedySocket.isOpen() && ownerSocket.isOpen());
    constexpr int kJoins = 10000;
    for (int i = 0; i < kJoins; ++i)
        greedySocket.push(u"realtime:c%1"_s.arg(i), u"phx_join"_s, joinPayload(binding, greedy.accessToken),
                          i + 1, i + 1);
    int accepted = 0;
    int refused = 0;
    // Only phx_reply frames are counted, until every join is answered or next() returns null; the
    // system notices of accepted joins are skipped.
    while (accepted + refused < kJoins) {
        const Json m = greedySocket.next();
        if (m.is_null())
            break;
        if (textOf(m, "event") != "phx_reply")
            continue;
        if (m["payload"]["status"] == "ok")
            ++accepted;
        else
            ++refused;
    }
    // The cap accepts exactly 100 joins and refuses the other 9900.
    QCOMPARE(accepted, 100);
    QCOMPARE(refused, kJoins - 100);

    // After the burst, another socket on the same server still joins and receives a change within
    // 5 s.
    QVERIFY(joined(ownerSocket, u"realtime:o"_s, binding, owner.accessToken, 1));
    invite(client, owner, shared, signUp(client, u"rt-cap-member"_s));
    QCOMPARE(changesReceived(ownerSocket, 1, 5000), 1);
}

QTEST_GUILESS_MAIN(TstServerRealtimeAbuse)
#include "tst_server_realtime_abuse.moc"
