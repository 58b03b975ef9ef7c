// The realtime wire format: frames in both serializer forms, the join payload, the check of the
// server's binding echo, the dispatch of changes and the reconnect backoff.

#include "platform/backend/realtime_protocol.h"

#include <QTest>

using namespace tavrin;
using namespace tavrin::realtime;
using namespace Qt::StringLiterals;
using Json = nlohmann::ordered_json;
using namespace std::chrono_literals;

namespace {

// Leaves event at its default, which the join payload test shows encoded as "*" with schema
// "public".
ChangeBinding collaboratorsOf(const QString &filter) {
    ChangeBinding binding;
    binding.table = u"collection_collaborators"_s;
    binding.filter = filter;
    return binding;
}

} // namespace

class TstRealtimeProtocol : public QObject {
    Q_OBJECT

private slots:
    void encodeFrames();
    void decodeFrames_data();
    void decodeFrames();
    void joinPayloadShape();
    void bindingEcho_data();
    void bindingEcho();
    void changes();
    void eventDispatch_data();
    void eventDispatch();
    void backoff();
};

// Frames encode with keys in the order topic, event, payload, ref; join_ref is added only when
// present, and the byte comparison also checks that order.
void TstRealtimeProtocol::encodeFrames() {
    const Frame heartbeat{u"phoenix"_s, u"heartbeat"_s, Json::object(), u"7"_s, std::nullopt};
    QCOMPARE(encodeFrame(heartbeat),
             QByteArray(R"({"topic":"phoenix","event":"heartbeat","payload":{},"ref":"7"})"));
    const Frame leave{u"realtime:x"_s, u"phx_leave"_s, Json::object(), u"9"_s, u"3"_s};
    QCOMPARE(
        encodeFrame(leave),
        QByteArray(R"({"topic":"realtime:x","event":"phx_leave","payload":{},"ref":"9","join_ref":"3"})"));
}

void TstRealtimeProtocol::decodeFrames_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("topic");
    QTest::addColumn<QString>("event");
    QTest::addColumn<QString>("ref");
    QTest::addColumn<QString>("joinRef");
    QTest::addRow("reply")
        << QByteArray(R"({"topic":"realtime:x","event":"phx_reply","payload":{"status":"ok"},"ref":"1"})")
        << true << u"realtime:x"_s << u"phx_reply"_s << u"1"_s << u"<none>"_s;
    // A JSON null ref decodes to no ref rather than to an empty or "null" string.
    QTest::addRow("broadcast with null ref")
        << QByteArray(R"({"topic":"realtime:x","event":"system","payload":{},"ref":null})") << true
        << u"realtime:x"_s << u"system"_s << u"<none>"_s << u"<none>"_s;
    // The array form is [join_ref, ref, topic, event, payload], so "3","4" decode as join ref 3
    // and ref 4.
    QTest::addRow("array form") << QByteArray(R"(["3","4","realtime:x","phx_reply",{"status":"ok"}])") << true
                                << u"realtime:x"_s << u"phx_reply"_s << u"4"_s << u"3"_s;
    QTest::addRow("array form broadcast")
        << QByteArray(R"([null,null,"realtime:x","postgres_changes",{}])") << true << u"realtime:x"_s
        << u"postgres_changes"_s << u"<none>"_s << u"<none>"_s;
    // A numeric ref is accepted and turned into its decimal text, 12 becoming "12".
    QTest::addRow("numeric ref") << QByteArray(R"({"topic":"t","event":"e","payload":{},"ref":12})") << true
                                 << u"t"_s << u"e"_s << u"12"_s << u"<none>"_s;
    QTest::addRow("not JSON") << QByteArray("hello") << false << QString() << QString() << QString()
                              << QString();
    // Without a topic an object frame is rejected even though it parses as JSON.
    QTest::addRow("no topic") << QByteArray(R"({"event":"e"})") << false << QString() << QString()
                              << QString() << QString();
    // An array frame needs all five positions; three elements are rejected.
    QTest::addRow("short array") << QByteArray(R"(["1","2","t"])") << false << QString() << QString()
                                 << QString() << QString();
}

void TstRealtimeProtocol::decodeFrames() {
    QFETCH(QByteArray, text);
    QFETCH(bool, valid);
    const auto frame = decodeFrame(text);
    QCOMPARE(frame.has_value(), valid);
    // Invalid rows stop here since they have no fields to compare.
    if (!frame) {
        return;
    }
    QFETCH(QString, topic);
    QFETCH(QString, event);
    QFETCH(QString, ref);
    QFETCH(QString, joinRef);
    QCOMPARE(frame->topic, topic);
    QCOMPARE(frame->event, event);
    // value_or maps an absent ref to the same marker used in the data rows.
    QCOMPARE(frame->ref.value_or(u"<none>"_s), ref);
    QCOMPARE(frame->joinRef.value_or(u"<none>"_s), joinRef);
}

void TstRealtimeProtocol::joinPayloadShape() {
    ChangeBinding inserts;
    inserts.event = u"INSERT"_s;
    inserts.table = u"notes"_s;
    // The second binding has no filter, so its entry in the expected payload has no filter key at
    // all.
    const Json payload = joinPayload({collaboratorsOf(u"user_id=eq.u1"_s), inserts}, u"tok"_s);
    const Json expected =
        Json::parse(R"({"config":{"broadcast":{"ack":false,"self":false},"presence":{"key":""},
        "postgres_changes":[{"event":"*","schema":"public","table":"collection_collaborators","filter":"user_id=eq.u1"},
                            {"event":"INSERT","schema":"public","table":"notes"}],"private":false},
        "access_token":"tok"})");
    // Comparing dumps of ordered JSON makes key order part of the check, not just key-value
    // equality.
    QCOMPARE(QByteArray::fromStdString(payload.dump()), QByteArray::fromStdString(expected.dump()));
}

// The server echoes the requested bindings with ids; a match needs the same count and order, the
// same filters and an id on every entry.
void TstRealtimeProtocol::bindingEcho_data() {
    QTest::addColumn<QByteArray>("response");
    QTest::addColumn<bool>("matches");
    QTest::addRow("echo in order with ids")
        << QByteArray(
               R"({"postgres_changes":[{"id":31,"event":"*","schema":"public","table":"collection_collaborators","filter":"user_id=eq.u1"},{"id":32,"event":"*","schema":"public","table":"collection_collaborators"}]})")
        << true;
    QTest::addRow("swapped order")
        << QByteArray(
               R"({"postgres_changes":[{"id":32,"event":"*","schema":"public","table":"collection_collaborators"},{"id":31,"event":"*","schema":"public","table":"collection_collaborators","filter":"user_id=eq.u1"}]})")
        << false;
    QTest::addRow("one missing")
        << QByteArray(
               R"({"postgres_changes":[{"id":31,"event":"*","schema":"public","table":"collection_collaborators","filter":"user_id=eq.u1"}]})")
        << false;
    QTest::addRow("other filter")
        << QByteArray(
               R"({"postgres_changes":[{"id":31,"event":"*","schema":"public","table":"collection_collaborators","filter":"user_id=eq.u2"},{"id":32,"event":"*","schema":"public","table":"collection_collaborators"}]})")
        << false;
    // One entry lacking an id fails the whole echo, even though the other entry has one.
    QTest::addRow("no ids")
        << QByteArray(
               R"({"postgres_changes":[{"event":"*","schema":"public","table":"collection_collaborators","filter":"user_id=eq.u1"},{"id":32,"event":"*","schema":"public","table":"collection_collaborators"}]})")
        << false;
    // An object without postgres_changes counts as a mismatch, not as an empty list of ids.
    QTest::addRow("empty response") << QByteArray("{}") << false;
}

void TstRealtimeProtocol::bindingEcho() {
    QFETCH(QByteArray, response);
    QFETCH(bool, matches);
    // The second binding has an empty filter, which matches an echoed entry that carries no filter
    // key.
    const auto ids = bindingIds({collaboratorsOf(u"user_id=eq.u1"_s), collaboratorsOf(QString())},
                                Json::parse(response.toStdString()));
    QCOMPARE(ids.has_value(), matches);
    if (ids) {
        // Ids come back in binding order, 31 then 32, so the caller can link each id to its
        // binding by position.
        QCOMPARE(*ids, (std::vector<qint64>{31, 32}));
    }
}

void TstRealtimeProtocol::changes() {
    const Json payload =
        Json::parse(R"({"ids":[31339675],"data":{"schema":"public","table":"collection_collaborators",
        "commit_timestamp":"2025-03-01T10:00:00.123Z","type":"UPDATE","columns":[],
        "record":{"id":"1","role":"editor"},"old_record":{"id":"1"},"errors":null}})");
    // parseChange returns the change together with the binding ids it was delivered for.
    const auto parsed = parseChange(payload);
    QVERIFY(parsed);
    const auto &[change, ids] = *parsed;
    QCOMPARE(ids, (std::vector<qint64>{31339675}));
    QCOMPARE(change.eventType, u"UPDATE"_s);
    QCOMPARE(change.commitTimestamp, u"2025-03-01T10:00:00.123Z"_s);
    QVERIFY(change.record["role"] == Json("editor"));
    QVERIFY(change.oldRecord["id"] == Json("1"));

    const auto deletion =
        parseChange(Json::parse(R"({"ids":[1],"data":{"type":"DELETE","old_record":{"id":"1"}}})"));
    QVERIFY(deletion);
    // A DELETE without a record gets an empty object, so callers can index record without a null
    // check.
    QVERIFY(deletion->first.record == Json::object());
    // A data object without a type is rejected, and so is a payload with no ids and non-object
    // data.
    QVERIFY(!parseChange(Json::parse(R"({"ids":[1],"data":{}})")));
    QVERIFY(!parseChange(Json::parse(R"({"data":"x"})")));
}

// "*" in a binding accepts any event type, and the comparison ignores case.
void TstRealtimeProtocol::eventDispatch_data() {
    QTest::addColumn<QString>("bindingEvent");
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("delivered");
    QTest::addRow("any") << u"*"_s << u"DELETE"_s << true;
    QTest::addRow("same") << u"INSERT"_s << u"INSERT"_s << true;
    QTest::addRow("case differs") << u"insert"_s << u"INSERT"_s << true;
    QTest::addRow("other event") << u"INSERT"_s << u"UPDATE"_s << false;
}

void TstRealtimeProtocol::eventDispatch() {
    QFETCH(QString, bindingEvent);
    QFETCH(QString, type);
    QFETCH(bool, delivered);
    QCOMPARE(eventMatches(bindingEvent, type), delivered);
}

// Delays run 1 s, 2 s, 5 s, then stay capped at 10 s from the fourth attempt on.
void TstRealtimeProtocol::backoff() {
    const std::vector<std::chrono::milliseconds> expected{1s, 2s, 5s, 10s, 10s, 10s};
    for (int attempt = 1; attempt <= int(expected.size()); ++attempt) {
        QCOMPARE(reconnectDelay(attempt), expected[std::size_t(attempt - 1)]);
    }
    // Attempt 0 gets the first delay, 1000 ms, rather than a zero or negative one.
    QCOMPARE(reconnectDelay(0), 1000ms);
}

QTEST_GUILESS_MAIN(TstRealtimeProtocol)
#include "tst_realtime_protocol.moc"
