// The link checker against a loopback web server: what checkUrl makes of each kind of answer
// (and which requests it sends), and how a run schedules its checks, reports progress and hands
// the statuses to the writer.

#include "organisation/core/link_check/link_checker.h"
#include "support/loopback_http_server.h"
#include "support/run_to_end.h"

#include <QTest>
#include <memory>
#include <stdexcept>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace tavrin;
using tavrin::test::LoopbackHttpServer;
using tavrin::test::runToEnd;
using tavrin::test::ScriptedResponse;

namespace {

// Every route that needs only a code is built here with the same short body, so rows differ only
// by status and delay; the delay defaults to none.
ScriptedResponse status(int code, std::chrono::milliseconds delay = 0ms) {
    ScriptedResponse response{code, {}, QByteArrayLiteral("body")};
    response.delay = delay;
    return response;
}

// One call to the writer as RecordingWriter saw it: the status it was asked to store and the card
// ids given with it, in the order passed.
struct WriteCall {
    int status;
    std::vector<std::string> ids;
};

// Records the writes of a run; fails the write numbered `failAt` (1-based) when given.
struct RecordingWriter {
    // Shared, so that the lambdas handed out by writer() append to the same list the test reads
    // after the run, even though they hold their own copy of the pointer.
    std::shared_ptr<std::vector<WriteCall>> calls = std::make_shared<std::vector<WriteCall>>();
    // Zero never fails a write, because the count is compared after a push and so is at least 1.
    int failAt = 0;

    // failAt is copied into the lambda here, so changing it after writer() is called does not
    // affect that writer.
    LinkStatusWriter writer() const {
        auto recorded = calls;
        const int fail = failAt;
        return [recorded, fail](std::vector<std::string> ids, int code) -> QCoro::Task<int> {
            return write(recorded, fail, std::move(ids), code);
        };
    }

    // Records the call before deciding whether to fail, so a failing write still appears in calls;
    // otherwise it reports every given id as stored.
    static QCoro::Task<int> write(std::shared_ptr<std::vector<WriteCall>> recorded, int fail,
                                  std::vector<std::string> ids, int code) {
        recorded->push_back({code, ids});
        // With failAt 2, the first write leaves one entry and passes; the second makes the count 2
        // and throws with two entries recorded.
        if (static_cast<int>(recorded->size()) == fail) {
            throw std::runtime_error("Failed to update link statuses: HTTP 500");
        }
        co_return static_cast<int>(ids.size());
    }
};

// Only id and url are set; toStdString turns the Qt string into UTF-8.
Card cardWith(std::string id, QString url) {
    Card card;
    card.id = std::move(id);
    card.url = url.toStdString();
    return card;
}

} // namespace

class TstLinkChecker : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void checkUrlAnswers_data();
    void checkUrlAnswers();
    void checksRunInBatchesOrAWindow_data();
    void checksRunInBatchesOrAWindow();
    void statusesAreWrittenAsTheRunGoes();
    void aFailedWriteEndsTheRunAndKeepsEarlierWrites();

private:
    // An absolute address on the shared server, used both for test rows and as the absolute target
    // of the /r2 redirect.
    QString link(const char *path) const { return m_server.url(QString::fromLatin1(path)).toString(); }

    // One server for every row of checkUrlAnswers, so its request log keeps growing across rows.
    LoopbackHttpServer m_server;
};

// These routes are set once for all rows. Where HEAD and GET must be answered differently,
// setMethodRoute sets each method, which lets rows tell whether a GET follows the HEAD.
void TstLinkChecker::initTestCase() {
    m_server.setRoute("/ok", status(200));
    // 399 comes without a Location header, and the row expects it stored as the code itself.
    m_server.setRoute("/created", status(399));
    m_server.setMethodRoute("HEAD", "/no-head", status(405));
    m_server.setMethodRoute("GET", "/no-head", status(200));
    // A 501 to HEAD leads to a GET just as 405 does; the GET's 404 is what the row expects, so the
    // fallback's answer is the one kept.
    m_server.setMethodRoute("HEAD", "/head-unimplemented", status(501));
    m_server.setMethodRoute("GET", "/head-unimplemented", status(404));
    m_server.setRoute("/gone", status(404));
    m_server.setRoute("/bad-request", status(400));
    m_server.setRoute("/server-error", status(500));
    // Five seconds is longer than the 1500 ms deadline checkUrlAnswers passes, so the row expects
    // 0.
    m_server.setRoute("/slow", status(200, 5s));
    ScriptedResponse closed;
    closed.closeWithoutAnswer = true;
    m_server.setRoute("/closed", closed);
    // A GET fallback whose page never ends: its status is all the check waits for.
    ScriptedResponse endless{200, {}, {}};
    // The body keeps arriving in pieces and never ends, so a check that waited for it would reach
    // the 1500 ms deadline and give 0 instead of the expected 200.
    endless.trickleInterval = 100ms;
    m_server.setMethodRoute("HEAD", "/endless", status(405));
    m_server.setMethodRoute("GET", "/endless", endless);
    // /r1 redirects by a relative target and /r2 by an absolute one, so the chain row covers both
    // kinds of Location.
    m_server.setRoute("/r1", ScriptedResponse::redirect(301, "/r2"));
    m_server.setRoute("/r2", ScriptedResponse::redirect(302, link("/ok").toLatin1()));
    m_server.setRoute("/to-gone", ScriptedResponse::redirect(307, "/gone"));
    // The row expects 0 and no request after the first one, so this target is never followed.
    m_server.setRoute("/to-file", ScriptedResponse::redirect(302, "file:///etc/passwd"));
    // Redirects to itself; the row expects the first request plus ten follows, eleven in all,
    // before the check gives 0.
    m_server.setRoute("/loop", ScriptedResponse::redirect(302, "/loop"));
}

// An empty requests value means the check sent nothing at all, because the address was refused
// before any connection.
void TstLinkChecker::checkUrlAnswers_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<int>("expected");
    QTest::addColumn<QString>("requests"); // methods and paths the server saw, in order

    QTest::addRow("HEAD 200") << link("/ok") << 200 << u"HEAD /ok"_s;
    QTest::addRow("399 is stored as it is") << link("/created") << 399 << u"HEAD /created"_s;
    QTest::addRow("HEAD 405, then GET 200") << link("/no-head") << 200 << u"HEAD /no-head, GET /no-head"_s;
    QTest::addRow("HEAD 501, then GET 404")
        << link("/head-unimplemented") << 404 << u"HEAD /head-unimplemented, GET /head-unimplemented"_s;
    QTest::addRow("404 without GET") << link("/gone") << 404 << u"HEAD /gone"_s;
    QTest::addRow("400") << link("/bad-request") << 400 << u"HEAD /bad-request"_s;
    QTest::addRow("500 is its code, not 0") << link("/server-error") << 500 << u"HEAD /server-error"_s;
    QTest::addRow("no answer within the deadline") << link("/slow") << 0 << u"HEAD /slow"_s;
    QTest::addRow("connection closed") << link("/closed") << 0 << u"HEAD /closed, HEAD /closed"_s;
    QTest::addRow("GET fallback does not wait for the page")
        << link("/endless") << 200 << u"HEAD /endless, GET /endless"_s;
    QTest::addRow("redirect chain") << link("/r1") << 200 << u"HEAD /r1, HEAD /r2, HEAD /ok"_s;
    QTest::addRow("redirect to an error") << link("/to-gone") << 404 << u"HEAD /to-gone, HEAD /gone"_s;
    QTest::addRow("redirect to a file") << link("/to-file") << 0 << u"HEAD /to-file"_s;
    // Eleven entries: one request and ten redirects followed before the check gives up with 0.
    QTest::addRow("redirect loop") << link("/loop") << 0 << QStringList(11, u"HEAD /loop"_s).join(u", "_s);
    QTest::addRow("file address") << u"file:///etc/passwd"_s << 0 << QString();
    QTest::addRow("javascript address") << u"javascript:fetch('%1')"_s.arg(link("/ok")) << 0 << QString();
    QTest::addRow("ftp address") << link("/ok").replace(u"http:"_s, u"ftp:"_s) << 0 << QString();
    QTest::addRow("no scheme") << link("/ok").mid(7) << 0 << QString();
    QTest::addRow("leading blank") << u" "_s + link("/ok") << 0 << QString();
    // The IPv6 bracket is never closed, so this is not a usable address; 0 and no request.
    QTest::addRow("not an address") << u"http://[::1"_s << 0 << QString();
}

// The log length is read first, because the server is shared and earlier rows have already left
// their requests in it.
void TstLinkChecker::checkUrlAnswers() {
    QFETCH(QString, url);
    QFETCH(int, expected);
    QFETCH(QString, requests);

    const qsizetype before = m_server.requests().size();
    // outcome holds either the checked status or the error text, which QVERIFY2 prints if checkUrl
    // threw.
    const auto outcome = runToEnd(checkUrl(url, 1500ms));
    QVERIFY2(outcome.value, outcome.error.c_str());
    QCOMPARE(*outcome.value, expected);

    QStringList seen;
    for (qsizetype i = before; i < m_server.requests().size(); ++i) {
        const auto &request = m_server.requests()[i];
        seen.append(QString::fromLatin1(request.method + ' ' + request.target));
        // Every request carries the same User-Agent, including redirect follows and GET fallbacks.
        QCOMPARE(request.header("User-Agent"), QByteArray("Mozilla/5.0 (compatible; TavrinBot/1.0)"));
    }
    QCOMPARE(seen.join(u", "_s), requests);
}

// With batches of five, the first batch holds slow and fast-1 to fast-4 and waits for slow, so
// slow is fifth. With the window, all eleven fast checks finish during its 1500 ms, so slow is
// twelfth.
void TstLinkChecker::checksRunInBatchesOrAWindow_data() {
    QTest::addColumn<bool>("batches");
    QTest::addColumn<int>("slowFinishedAs"); // place of the slow card among the finished checks
    QTest::addRow("batches of 5") << true << 5;
    QTest::addRow("sliding window of 5") << false << 12;
}

// Twelve links and a blank one: the first link is slow. Batches wait for it before the sixth check
// starts; a window keeps four slots busy meanwhile. Either way at most five checks run at once.
void TstLinkChecker::checksRunInBatchesOrAWindow() {
    QFETCH(bool, batches);
    QFETCH(int, slowFinishedAs);

    LoopbackHttpServer server;
    server.setRoute("/slow-ok", status(200, 1500ms));
    server.setRoute("/ok", status(200));
    std::vector<Card> cards{cardWith("slow", server.url(u"/slow-ok"_s).toString()),
                            cardWith("blank", u"  "_s)};
    for (int i = 1; i <= 11; ++i) {
        cards.push_back(cardWith("fast-" + std::to_string(i), server.url(u"/ok"_s).toString()));
    }

    LinkCheckSettings settings;
    settings.schedule =
        batches ? LinkCheckSettings::Schedule::Batches : LinkCheckSettings::Schedule::SlidingWindow;
    RecordingWriter recording;
    const LinkChecker checker(recording.writer(), settings);
    QList<QPair<int, int>> progress;
    int mostAhead = 0;
    // Requests sent minus checks done is how many were started but not yet finished when the
    // callback runs; its highest value must stay at most 5.
    const auto outcome = runToEnd(checker.checkAllLinks(cards, [&](int done, int total) {
        progress.append({done, total});
        mostAhead = std::max(mostAhead, static_cast<int>(server.requests().size()) - done);
    }));
    QVERIFY2(outcome.value, outcome.error.c_str());

    QCOMPARE(outcome.value->checked, 12);
    QCOMPARE(outcome.value->problems, 0);
    QCOMPARE(outcome.value->stored, 12);
    QCOMPARE(progress.size(), qsizetype(12));
    QCOMPARE(progress.last(), (QPair<int, int>(12, 12)));
    QVERIFY2(mostAhead <= 5, qPrintable(QString::number(mostAhead)));
    QCOMPARE(server.requests().size(), qsizetype(12));

    // With default settings, all twelve statuses of 200 go out in a single call, their ids in the
    // order the checks finished.
    QCOMPARE(recording.calls->size(), std::size_t(1));
    const std::vector<std::string> &order = recording.calls->front().ids;
    QCOMPARE(order.size(), std::size_t(12));
    const auto slow = std::find(order.begin(), order.end(), "slow");
    QCOMPARE(static_cast<int>(slow - order.begin()) + 1, slowFinishedAs);
}

// Statuses go out after every few checks, one write per status in the order the statuses first
// came; problems are 0 and 400 and above.
void TstLinkChecker::statusesAreWrittenAsTheRunGoes() {
    LoopbackHttpServer server;
    server.setRoute("/ok", status(200));
    server.setRoute("/gone", status(404));
    std::vector<Card> cards;
    const QStringList links{server.url(u"/gone"_s).toString(), server.url(u"/ok"_s).toString(),
                            u"javascript:void(0)"_s, server.url(u"/ok"_s).toString()};
    // i % 4 cycles the links, so c0 to c6 get gone, ok, javascript, ok, gone, ok, javascript.
    for (int i = 0; i < 7; ++i) {
        cards.push_back(cardWith("c" + std::to_string(i), links[i % links.size()]));
    }
    LinkCheckSettings settings;
    settings.schedule = LinkCheckSettings::Schedule::Batches;
    settings.inFlight = 1; // one at a time: the order of finishing is the order of the cards
    // After four checks, c0 to c3 go out as 404:c0, 200:c1,c3, 0:c2. The last three are written at
    // the end of the run, although fewer than four remain.
    settings.checksPerWrite = 4;
    RecordingWriter recording;
    const LinkChecker checker(recording.writer(), settings);
    const auto outcome = runToEnd(checker.checkAllLinks(cards, {}));
    QVERIFY2(outcome.value, outcome.error.c_str());
    QCOMPARE(outcome.value->checked, 7);
    QCOMPARE(outcome.value->problems, 4); // two 404 and two without a web address

    QStringList writes;
    for (const WriteCall &call : *recording.calls) {
        QStringList ids;
        for (const std::string &id : call.ids) {
            ids.append(QString::fromStdString(id));
        }
        writes.append(QString::number(call.status) + u':' + ids.join(u','));
    }
    QCOMPARE(writes.join(u' '), u"404:c0 200:c1,c3 0:c2 404:c4 200:c5 0:c6"_s);
}

void TstLinkChecker::aFailedWriteEndsTheRunAndKeepsEarlierWrites() {
    LoopbackHttpServer server;
    server.setRoute("/ok", status(200));
    std::vector<Card> cards;
    for (int i = 0; i < 9; ++i) {
        cards.push_back(cardWith("c" + std::to_string(i), server.url(u"/ok"_s).toString()));
    }
    LinkCheckSettings settings;
    // Nine checks at three per write would mean three writes; failAt 2 makes the second write
    // throw.
    settings.checksPerWrite = 3;
    RecordingWriter recording;
    recording.failAt = 2;
    const LinkChecker checker(recording.writer(), settings);
    const auto outcome = runToEnd(checker.checkAllLinks(cards, {}));
    QVERIFY(!outcome.value);
    // The run's error is the writer's exception text, unchanged.
    QCOMPARE(outcome.error, std::string("Failed to update link statuses: HTTP 500"));
    // The first write went through; the run stopped at the second, before a third.
    QCOMPARE(recording.calls->size(), std::size_t(2));
    // The first three statuses of 200 went out together in a single call.
    QCOMPARE(recording.calls->front().ids.size(), std::size_t(3));
}

QTEST_GUILESS_MAIN(TstLinkChecker)
#include "tst_link_checker.moc"
