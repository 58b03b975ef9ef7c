/*
 * Each table row sends one GET to a loopback HTTP server and turns the result into a single
 * string, so rows that succeed and rows that fail are checked the same way. initTestCase scripts
 * every route once. exchanges then builds the limits and a head check for the row, runs
 * sendHttpRequest to completion through runToEnd, and checks that the string starts with the
 * expected column.
 */
#include "platform/http/http_deadline.h"
#include "support/loopback_http_server.h"
#include "support/run_to_end.h"

#include <QNetworkAccessManager>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using tavrin::HttpHeadCheck;
using tavrin::HttpLimits;
using tavrin::HttpResponse;
using tavrin::HttpResponseHead;
using tavrin::test::LoopbackHttpServer;
using tavrin::test::runToEnd;
using tavrin::test::ScriptedResponse;

class TstHttpDeadline : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void exchanges_data();
    void exchanges();

private:
    // Created in initTestCase and kept for the whole test case, so every row uses the routes
    // registered there.
    std::unique_ptr<LoopbackHttpServer> m_server;
};

void TstHttpDeadline::initTestCase() {
    m_server = std::make_unique<LoopbackHttpServer>();
    m_server->setRoute("/ok", ScriptedResponse::page("hello"));
    m_server->setRoute("/moved", ScriptedResponse::redirect(302, "/ok"));
    m_server->setRoute("/teapot", [] {
        ScriptedResponse r = ScriptedResponse::page("{\"message\":\"no\"}", "application/json");
        r.status = 418;
        return r;
    }());
    m_server->setRoute("/big", [] {
        ScriptedResponse r = ScriptedResponse::page("0123456789");
        // Only ten bytes are scripted, but the route streams a body of 8 MiB, so the 100000 cap
        // has to cut it and a refused head has to leave it unread.
        r.streamedBodySize = 8 * 1024 * 1024;
        return r;
    }());
    m_server->setRoute("/slow-body", [] {
        ScriptedResponse r = ScriptedResponse::page("a slow body that takes long");
        // Two bytes every 100 ms means the 27-byte body takes roughly 1.3 s, well past the 500 ms
        // deadline that the timeout row gets.
        r.trickleInterval = 100ms;
        r.trickleBytes = 2;
        return r;
    }());
    m_server->setRoute("/closed", [] {
        ScriptedResponse r;
        r.closeWithoutAnswer = true;
        return r;
    }());
}

void TstHttpDeadline::exchanges_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<qint64>("cap");
    QTest::addColumn<bool>("refuseBody");
    // "<status> <body size> <flags>" or the start of the error text
    QTest::addColumn<QString>("expected");

    // Body sizes are byte counts: "hello" is 5 and the JSON body of the teapot route is 16.
    QTest::addRow("whole answer") << u"/ok"_s << qint64(0) << false << u"200 5 /ok"_s;
    QTest::addRow("redirect followed") << u"/moved"_s << qint64(0) << false << u"200 5 /ok"_s;
    QTest::addRow("error status is an answer, not an exception")
        << u"/teapot"_s << qint64(0) << false << u"418 16 /teapot"_s;
    // /none is never given a route, yet the row expects an ordinary 404 answer with a 9-byte body
    // rather than an error.
    QTest::addRow("404 with body") << u"/none"_s << qint64(0) << false << u"404 9 /none"_s;
    // A cap of 0 does not cut the 5-byte body in the rows above, and a cap equal to the body
    // length is not marked truncated.
    QTest::addRow("body under the cap") << u"/ok"_s << qint64(5) << false << u"200 5 /ok"_s;
    QTest::addRow("body past the cap is cut")
        << u"/big"_s << qint64(100'000) << false << u"200 100000 /big truncated"_s;
    QTest::addRow("refused body is not read") << u"/big"_s << qint64(0) << true << u"200 0 /big skipped"_s;
    QTest::addRow("slow body trips the total deadline")
        << u"/slow-body"_s << qint64(0) << false << u"TimeoutException"_s;
    QTest::addRow("closed without answer")
        << u"/closed"_s << qint64(0) << false << u"SocketException: Connection closed"_s;
}

void TstHttpDeadline::exchanges() {
    QFETCH(QString, path);
    QFETCH(qint64, cap);
    QFETCH(bool, refuseBody);
    QFETCH(QString, expected);

    QNetworkAccessManager network;
    // Short only where the deadline is the point; generous elsewhere for a loaded machine.
    const HttpLimits limits{expected.startsWith(u"Timeout") ? 500ms : 10000ms, cap};
    // For rows with refuseBody the head check returns false, and the row then expects a 200 with
    // an empty body marked skipped instead of an error.
    const HttpHeadCheck check = [refuseBody](const HttpResponseHead &) { return !refuseBody; };
    const auto outcome = runToEnd(
        tavrin::sendHttpRequest(&network, QNetworkRequest(m_server->url(path)), "GET", {}, limits, check));

    // The error text is the starting value and a returned value overwrites it, so a failed
    // exchange is matched by a prefix such as "TimeoutException".
    QString actual = QString::fromStdString(outcome.error);
    if (outcome.value) {
        const HttpResponse &response = *outcome.value;
        // The path is read from the response head's url, so the redirect row reports the target
        // /ok and not /moved.
        actual = u"%1 %2 %3"_s.arg(response.status()).arg(response.body.size()).arg(response.head.url.path());
        if (response.bodyTruncated)
            actual += u" truncated"_s;
        if (response.bodySkipped)
            actual += u" skipped"_s;
    }
    // A prefix match lets error rows give only the start of the message, and the full actual
    // string is printed when the check fails.
    QVERIFY2(actual.startsWith(expected), qPrintable(actual));
}

QTEST_GUILESS_MAIN(TstHttpDeadline)
#include "tst_http_deadline.moc"
