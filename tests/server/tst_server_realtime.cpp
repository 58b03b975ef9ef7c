// The realtime endpoint against the real server: Phoenix framing (1.0.0 objects, 2.0.0
// arrays), join replies, heartbeats, token changes, leaving, and membership changes delivered
// only to subscribers whose filter matches and who may read the row, removals included.
#include "phoenix_socket.h"

#include <QEventLoop>
#include <QTest>
#include <QTimer>

using namespace tavrin::test;
using namespace Qt::StringLiterals;

// Each slot signs up its own users and creates its own collections, so the slots share only
// m_client; QtTest runs initTestCase before any other slot, and every helper dereferences
// m_client.
class TstServerRealtime : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void membershipChangesReachOnlyThoseWhoMaySeeThem();
    void channelControl();
    void refusedUpgrade();

private:
    QString createCollection(const TestUser &owner, const QString &name);
    void rpc(const TestUser &caller, const QByteArray &name, const Json &args);
    // Joins one postgres_changes channel and checks the reply and the subscription notice.
    qint64 join(PhoenixSocket &socket, const QString &topic, const Json &binding, const QByteArray &token,
                int ref);

    // Built once from BackendEnv::load(); its env() also gives each PhoenixSocket the server
    // location and keys.
    std::unique_ptr<BackendClient> m_client;
};

void TstServerRealtime::initTestCase() {
    m_client = std::make_unique<BackendClient>(BackendEnv::load());
}

// Posts one collection owned by owner and returns its generated id as text; return=representation
// with select=id makes the body an array of the inserted rows, whose element 0 is the one row
// posted.
QString TstServerRealtime::createCollection(const TestUser &owner, const QString &name) {
    Headers headers = m_client->auth(owner.accessToken);
    headers.emplace_back("Prefer", "return=representation");
    const Reply reply =
        m_client->send("POST", "/rest/v1/collections?select=id", headers,
                       QByteArray::fromStdString(
                           Json{{"user_id", owner.id.toStdString()}, {"name", name.toStdString()}}.dump()));
    return QString::fromStdString(reply.json()[0]["id"].get<std::string>());
}

// Calls a stored procedure by name, passing args as a JSON object of named arguments. A status of
// 300 or more fails the test with the server's body as the message; QVERIFY2 returns only from
// this helper, so the calling slot keeps running afterwards.
void TstServerRealtime::rpc(const TestUser &caller, const QByteArray &name, const Json &args) {
    const Reply reply = m_client->send("POST", "/rest/v1/rpc/" + name, m_client->auth(caller.accessToken),
                                       QByteArray::fromStdString(args.dump()));
    QVERIFY2(reply.status < 300, reply.body.constData());
}

qint64 TstServerRealtime::join(PhoenixSocket &socket, const QString &topic, const Json &binding,
                               const QByteArray &token, int ref) {
    // ref goes out as both the message ref and the join ref; later pushes on the same channel
    // (phx_leave, access_token) pass it again as join ref to name this join.
    socket.push(topic, u"phx_join"_s, joinPayload(binding, token), ref, ref);
    const Json reply = socket.next();
    if (textOf(reply, "event") != "phx_reply" || reply["payload"]["status"] != "ok")
        return -1;
    // Only the first echoed binding is checked; its id is erased on a copy, so every other key
    // must equal the requested binding exactly.
    const Json echoed = reply["payload"]["response"]["postgres_changes"];
    Json withoutId = echoed[0];
    withoutId.erase("id");
    if (withoutId != binding || !echoed[0]["id"].is_number_integer())
        return -1;
    // The system notice must be the very next frame; any change event arriving between the reply
    // and the notice makes the join count as failed.
    const Json system = socket.next();
    if (textOf(system, "event") != "system" || system["payload"]["status"] != "ok")
        return -1;
    return echoed[0]["id"].get<qint64>();
}

// The member listens for rows with its user_id, the owner for rows of the shared collection, and
// the stranger for the member's rows and its own. The owner's socket is the only one opened with
// the second argument true, and its frames are later checked to be arrays.
void TstServerRealtime::membershipChangesReachOnlyThoseWhoMaySeeThem() {
    const TestUser owner = signUp(*m_client, u"rt-owner"_s);
    const TestUser member = signUp(*m_client, u"rt-member"_s);
    const TestUser stranger = signUp(*m_client, u"rt-stranger"_s);
    const QString shared = createCollection(owner, u"Общая"_s);
    const QString strangers = createCollection(stranger, u"Чужая"_s);

    PhoenixSocket memberSocket(m_client->env(), false);
    PhoenixSocket ownerSocket(m_client->env(), true);
    PhoenixSocket strangerSocket(m_client->env(), false);
    QVERIFY(memberSocket.isOpen() && ownerSocket.isOpen() && strangerSocket.isOpen());
    // memberId is kept to match the ids list carried by each change event below.
    const qint64 memberId = join(memberSocket, u"realtime:mine"_s, membershipBinding(u"user_id"_s, member.id),
                                 member.accessToken, 1);
    QVERIFY(memberId >= 0);
    QVERIFY(join(ownerSocket, u"realtime:collab"_s, membershipBinding(u"collection_id"_s, shared),
                 owner.accessToken, 1) >= 0);
    // The stranger listens for the member's rows (which it may not read) and for its own.
    QVERIFY(join(strangerSocket, u"realtime:spy"_s, membershipBinding(u"user_id"_s, member.id),
                 stranger.accessToken, 1) >= 0);
    // Ref 2 because this socket already used ref 1 for realtime:spy.
    QVERIFY(join(strangerSocket, u"realtime:own"_s, membershipBinding(u"user_id"_s, stranger.id),
                 stranger.accessToken, 2) >= 0);

    // Inviting and then removing the member produces one INSERT and one DELETE of a membership
    // row; both match the member's user_id filter and the owner's collection filter.
    rpc(owner, "invite_collaborator",
        {{"p_collection_id", shared.toStdString()},
         {"p_email", member.email.toLower().toStdString()},
         {"p_role", "viewer"}});
    rpc(owner, "remove_collaborator",
        {{"p_collection_id", shared.toStdString()}, {"p_user_id", member.id.toStdString()}});
    // A change the stranger may see, as the owner of its own collection: it must be the first
    // thing the stranger hears.
    rpc(stranger, "invite_collaborator",
        {{"p_collection_id", strangers.toStdString()},
         {"p_email", member.email.toLower().toStdString()},
         {"p_role", "editor"}});

    // The member hears three events in commit order: the viewer INSERT, the DELETE, then the
    // stranger's editor INSERT, which carries the member's user_id too.
    const Json inserted = memberSocket.next();
    QCOMPARE(textOf(inserted, "event"), std::string("postgres_changes"));
    // Change events are pushes rather than replies, so their ref is JSON null.
    QCOMPARE(inserted["ref"].dump(), std::string("null"));
    // ids lists the subscription ids whose filter matched; with one join on this socket it must be
    // exactly [memberId].
    QCOMPARE(inserted["payload"]["ids"].dump(), Json::array({memberId}).dump());
    const Json &data = inserted["payload"]["data"];
    QCOMPARE(textOf(data, "type"), std::string("INSERT"));
    QCOMPARE(textOf(data, "table"), std::string("collection_collaborators"));
    QCOMPARE(textOf(data["record"], "collection_id"), shared.toStdString());
    QCOMPARE(textOf(data["record"], "role"), std::string("viewer"));
    QVERIFY(!data.contains("old_record"));
    QVERIFY(data["columns"].is_array());
    // A DELETE carries only old_record, mirroring the INSERT above, which carries only record.
    const Json removed = memberSocket.next();
    QCOMPARE(textOf(removed["payload"]["data"], "type"), std::string("DELETE"));
    QCOMPARE(textOf(removed["payload"]["data"]["old_record"], "user_id"), member.id.toStdString());
    QVERIFY(!removed["payload"]["data"].contains("record"));
    QCOMPARE(textOf(memberSocket.next()["payload"]["data"], "type"), std::string("INSERT"));

    // The owner gets exactly the INSERT and the DELETE: the stranger's invite belongs to another
    // collection, so it does not match realtime:collab.
    QCOMPARE(textOf(ownerSocket.next()["payload"]["data"], "type"), std::string("INSERT"));
    QCOMPARE(textOf(ownerSocket.next()["payload"]["data"], "type"), std::string("DELETE"));
    // rawFrames holds each received frame as text; the last one, the DELETE, must be an array
    // whose join ref and ref are null, followed by topic and event.
    QVERIFY(
        ownerSocket.rawFrames.last().startsWith(u"[null,null,\"realtime:collab\",\"postgres_changes\""_s));

    // The viewer INSERT and the DELETE matched realtime:spy's filter but are rows the stranger may
    // not read. The stranger's own invite has user_id equal to the member's id, so it reaches spy
    // and not own, whose filter is the stranger's id.
    const Json first = strangerSocket.next();
    QCOMPARE(textOf(first, "topic"), std::string("realtime:spy"));
    QCOMPARE(textOf(first["payload"]["data"]["record"], "collection_id"), strangers.toStdString());
}

// One socket runs every step in turn with refs 7 to 14, reading each answer before the next push,
// so each next() expects exactly the frame named.
void TstServerRealtime::channelControl() {
    const TestUser user = signUp(*m_client, u"rt-control"_s);
    PhoenixSocket socket(m_client->env(), false);
    QVERIFY(socket.isOpen());

    // The heartbeat goes to the phoenix topic, and the reply carries the ref back as the string
    // "7" with an empty response.
    socket.push(u"phoenix"_s, u"heartbeat"_s, Json::object(), 7);
    QCOMPARE(socket.next().dump(), Json({{"topic", "phoenix"},
                                         {"event", "phx_reply"},
                                         {"payload", {{"status", "ok"}, {"response", Json::object()}}},
                                         {"ref", "7"}})
                                       .dump());
    // No join exists for realtime:never, so the broadcast is refused with reason unmatched topic.
    socket.push(u"realtime:never"_s, u"broadcast"_s, Json::object(), 8);
    QCOMPARE(socket.next()["payload"]["response"]["reason"].get<std::string>(),
             std::string("unmatched topic"));

    // The bare prefix realtime: is refused even though binding and token are valid.
    socket.push(u"realtime:"_s, u"phx_join"_s,
                joinPayload(membershipBinding(u"user_id"_s, user.id), user.accessToken), 9, 9);
    QCOMPARE(socket.next()["payload"]["status"].get<std::string>(), std::string("error"));
    // exp 1000 seconds after the epoch is long past, so the token is signed with the real secret
    // yet already expired.
    const QByteArray expired =
        makeJwt({{"role", "authenticated"}, {"sub", user.id.toStdString()}, {"exp", 1000}},
                m_client->env().jwtSecret);
    socket.push(u"realtime:late"_s, u"phx_join"_s,
                joinPayload(membershipBinding(u"user_id"_s, user.id), expired), 10, 10);
    QVERIFY(textOf(socket.next()["payload"]["response"], "reason").starts_with("Token has expired"));

    QVERIFY(join(socket, u"realtime:a"_s, membershipBinding(u"user_id"_s, user.id), user.accessToken, 11) >=
            0);
    // Message ref 12, join ref 11: the leave is answered with a phx_reply carrying 12, and then
    // the channel is closed with phx_close carrying the join's ref 11.
    socket.push(u"realtime:a"_s, u"phx_leave"_s, Json::object(), 12, 11);
    const Json left = socket.next();
    QCOMPARE(textOf(left, "event"), std::string("phx_reply"));
    QCOMPARE(textOf(left, "ref"), std::string("12"));
    const Json closed = socket.next();
    QCOMPARE(textOf(closed, "event"), std::string("phx_close"));
    QCOMPARE(textOf(closed, "ref"), std::string("11"));

    // A token that does not verify closes the channel.
    QVERIFY(join(socket, u"realtime:b"_s, membershipBinding(u"user_id"_s, user.id), user.accessToken, 13) >=
            0);
    // The refusal comes as a system error first, then phx_close; the test reads them in that
    // order.
    socket.push(u"realtime:b"_s, u"access_token"_s, {{"access_token", "not-a-token"}}, 14, 13);
    const Json system = socket.next();
    QCOMPARE(textOf(system, "event"), std::string("system"));
    QCOMPARE(textOf(system["payload"], "status"), std::string("error"));
    QCOMPARE(textOf(socket.next(), "event"), std::string("phx_close"));
}

// The third argument replaces the API key; with an unknown key the upgrade is refused, so the
// socket never opens.
void TstServerRealtime::refusedUpgrade() {
    PhoenixSocket unknownKey(m_client->env(), false, "not-a-key");
    QVERIFY(!unknownKey.isOpen());
}

// Without a GUI application object, the core event loop still drives the sockets and the QTRY
// waits.
QTEST_GUILESS_MAIN(TstServerRealtime)
#include "tst_server_realtime.moc"
