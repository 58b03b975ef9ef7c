// The retry rule: which failures count as network failures, how many attempts run, and the
// waits in between, measured on an injected clock.

#include "data/repository_error.h"
#include "data/retry/network_retry.h"
#include "platform/backend/backend_errors.h"
#include "support/run_to_end.h"

#include <QCoro/QCoroTimer>
#include <QTest>
#include <memory>

using namespace tavrin;
using namespace Qt::StringLiterals;
using namespace tavrin::test;

namespace {

// One letter per attempt: what it does.
//   o succeeds          n connection closed (transport)   t time-out      s TLS handshake
//   b permission error  w wrapped text "SocketException"  k "ClientException" text
//   c lower-case "connection closed" text                  h "Failed host lookup" text
std::exception_ptr failureFor(char step) {
    // 'o' and any letter not listed fall to the default, which returns nullptr. runStep treats
    // that as success.
    switch (step) {
    case 'n':
        // The second argument is the message text; the Kind decides how the failure is classed.
        return std::make_exception_ptr(NetworkException(NetworkException::Kind::ConnectionClosed, "n"));
    case 't':
        return std::make_exception_ptr(NetworkException(NetworkException::Kind::Timeout, "t"));
    case 's':
        return std::make_exception_ptr(NetworkException(NetworkException::Kind::Tls, "s"));
    case 'b':
        return std::make_exception_ptr(
            BackendException("permission denied for table bookmarks", 403, "42501"));
    case 'w':
        return std::make_exception_ptr(
            RepositoryError("Failed to fetch bookmarks: SocketException: refused"));
    case 'k':
        return std::make_exception_ptr(std::runtime_error("ClientException: bad response"));
    case 'c':
        return std::make_exception_ptr(std::runtime_error("server said: connection closed by admin"));
    case 'h':
        return std::make_exception_ptr(std::runtime_error("Failed host lookup: 'example.test'"));
    default:
        return nullptr;
    }
}

// Shared by every attempt through a shared_ptr. steps scripts each attempt by index, and attempts
// counts how many calls ran.
struct Script {
    QByteArray steps;
    int attempts = 0;
};

// Each call plays the step at the current attempt index. Past the end of steps, it succeeds.
QCoro::Task<QString> runStep(std::shared_ptr<Script> script) {
    co_await QCoro::sleepFor(std::chrono::milliseconds(1)); // fails from inside a suspended coroutine
    // Post-increment: the first call reads index 0. After n calls, attempts equals n, which the
    // tests compare.
    const int attempt = script->attempts++;
    const char step = attempt < script->steps.size() ? script->steps.at(attempt) : 'o';
    if (const std::exception_ptr failure = failureFor(step)) {
        std::rethrow_exception(failure);
    }
    co_return QStringLiteral("ok");
}

// Records the requested wait in milliseconds and returns at once, so the test measures waits
// without sleeping.
QCoro::Task<> recordWait(std::shared_ptr<QList<int>> waits, std::chrono::milliseconds duration) {
    waits->append(static_cast<int>(duration.count()));
    co_return;
}

} // namespace

class TstNetworkRetry : public QObject {
    Q_OBJECT

private slots:
    void networkFailureKinds_data();
    void networkFailureKinds();
    void attemptsAndWaits_data();
    void attemptsAndWaits();
    void waitsOnTheEventLoopByDefault();
};

// Each row names one failure letter and whether it must count as a network failure.
void TstNetworkRetry::networkFailureKinds_data() {
    QTest::addColumn<char>("step");
    QTest::addColumn<bool>("network");
    QTest::addRow("transport: connection closed") << 'n' << true;
    QTest::addRow("transport: time-out") << 't' << true;
    QTest::addRow("TLS handshake is not retried") << 's' << false;
    QTest::addRow("backend permission error") << 'b' << false;
    QTest::addRow("wrapped text with SocketException") << 'w' << true;
    QTest::addRow("ClientException text") << 'k' << true;
    // 'c' has "connection closed" only in lower case inside other text, and is not a network
    // failure.
    QTest::addRow("marker words are case-sensitive") << 'c' << false;
    QTest::addRow("Failed host lookup text") << 'h' << true;
}

// Each letter in the data makes a real exception, which is caught as std::exception and classed by
// isNetworkFailure.
void TstNetworkRetry::networkFailureKinds() {
    QFETCH(char, step);
    QFETCH(bool, network);
    try {
        std::rethrow_exception(failureFor(step));
    } catch (const std::exception &error) {
        QCOMPARE(isNetworkFailure(error), network);
    }
}

// The outcome column holds either the value "ok" or the final error text.
void TstNetworkRetry::attemptsAndWaits_data() {
    QTest::addColumn<QByteArray>("steps");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<int>("attempts");
    QTest::addColumn<QList<int>>("waits");
    QTest::addRow("first attempt succeeds") << QByteArray("o") << u"ok"_s << 1 << QList<int>{};
    QTest::addRow("connection closed twice, then ok")
        << QByteArray("nno") << u"ok"_s << 3 << QList<int>{600, 1200};
    QTest::addRow("text marker twice, then ok") << QByteArray("wko") << u"ok"_s << 3 << QList<int>{600, 1200};
    // Three network failures in a row use up all three attempts. The last error, the host lookup,
    // is what comes back.
    QTest::addRow("three network failures: the third error")
        << QByteArray("nth") << u"Failed host lookup: 'example.test'"_s << 3 << QList<int>{600, 1200};
    QTest::addRow("backend error fails at once")
        << QByteArray("bo") << u"permission denied for table bookmarks"_s << 1 << QList<int>{};
    // One network failure waits 600 ms, then the backend error ends the loop on attempt two. The
    // final 'o' never runs.
    QTest::addRow("backend error after a network failure")
        << QByteArray("nbo") << u"permission denied for table bookmarks"_s << 2 << QList<int>{600};
    QTest::addRow("TLS failure fails at once")
        << QByteArray("so") << u"HandshakeException: TLS handshake failed: s"_s << 1 << QList<int>{};
}

void TstNetworkRetry::attemptsAndWaits() {
    QFETCH(QByteArray, steps);
    QFETCH(QString, outcome);
    QFETCH(int, attempts);
    QFETCH(QList<int>, waits);

    // Script{steps} leaves attempts at 0. The shared pointer lets the test read the count after
    // the retries end.
    auto script = std::make_shared<Script>(Script{steps});
    auto recorded = std::make_shared<QList<int>>();
    RetryPolicy policy;
    policy.sleep = [recorded](std::chrono::milliseconds duration) { return recordWait(recorded, duration); };
    // The operation builds a new task on each call, so each retry is a fresh attempt that reads
    // the next step.
    std::function<QCoro::Task<QString>()> operation = [script] { return runStep(script); };

    const auto result = runToEnd(withNetworkRetry<QString>(std::move(operation), std::move(policy)));
    // A value and an error are both turned into text, so one column checks both kinds of outcome.
    QCOMPARE(result.value ? *result.value : QString::fromStdString(result.error), outcome);
    QCOMPARE(script->attempts, attempts);
    QCOMPARE(*recorded, waits);
}

// Without an injected clock the waits run on a timer of the event loop and the result still
// comes (short steps keep the test fast).
void TstNetworkRetry::waitsOnTheEventLoopByDefault() {
    // "nno" needs two waits before success. No sleep is injected, so they run on real timers of
    // the event loop.
    auto script = std::make_shared<Script>(Script{"nno"});
    RetryPolicy policy;
    // A 5 ms step keeps the two real waits short.
    policy.step = std::chrono::milliseconds(5);
    std::function<QCoro::Task<QString>()> operation = [script] { return runStep(script); };
    const auto result = runToEnd(withNetworkRetry<QString>(std::move(operation), std::move(policy)));
    QCOMPARE(result.value.value_or(QString()), QStringLiteral("ok"));
    QCOMPARE(script->attempts, 3);
}

// Runs the test class with a non-GUI application, whose event loop drives the timers and
// coroutines.
QTEST_GUILESS_MAIN(TstNetworkRetry)
#include "tst_network_retry.moc"
