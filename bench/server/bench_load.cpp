// Load on tavrin-server from many clients at once, and what one greedy user costs the others.
//
//   mixed load   BENCH_CLIENTS keep-alive clients (default 200) over 20 accounts for
//                BENCH_SECONDS (default 60), each sending its next request as soon as the last
//                is answered: four page reads of 50 cards to one new card. Requests per
//                second, errors (any answer that is not 2xx, or none) and latency p50/p95.
//   fair share   another user's page reads (8 clients, 15 s) alone, then while one user keeps
//                32 slow requests running (each until the statement time-out): p95 of each
//                and their ratio.
//
//   scripts/local-backend.sh start /tmp/bench-backend
//   TAVRIN_BACKEND_ENV=/tmp/bench-backend/backend.env build/<preset>/bench/server/bench_load
//
// BENCH_URL points the clients at another server over the same database.
#include "bench_env.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QUuid>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;

namespace {

using Env = BenchEnv;

// BENCH_URL replaces only the server address; the database socket folder and port and the key
// still come from backend.env.
Env loadEnv() {
    Env env = loadBenchEnv();
    if (qEnvironmentVariableIsSet("BENCH_URL"))
        env.url = qgetenv("BENCH_URL");
    return env;
}

// Takes the variable only when it parses as an integer, so an unset or non-numeric one gives the
// fallback; zero and negative values pass through unchanged.
int setting(const char *name, int fallback) {
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok ? value : fallback;
}

// One keep-alive connection sending a request at a time; `next` gives the next request and
// `done` hears each answer's status (0: none) and latency.
class Client {
public:
    // Both handlers use the socket as their context. A drop while a request is pending reports it
    // as status 0 with the time waited, and the reconnect is queued to the event loop with a zero
    // timer rather than made inside the disconnected signal.
    Client(const QUrl &base, std::function<QByteArray()> next, std::function<void(int, qint64)> done)
        : m_base(base)
        , m_next(std::move(next))
        , m_done(std::move(done)) {
        QObject::connect(&m_socket, &QTcpSocket::readyRead, &m_socket, [this] { onData(); });
        QObject::connect(&m_socket, &QTcpSocket::disconnected, &m_socket, [this] {
            if (m_waiting) {
                m_waiting = false;
                m_done(0, m_clock.nsecsElapsed() / 1000);
            }
            if (m_running)
                QTimer::singleShot(0, &m_socket, [this] { send(); });
        });
    }
    // Cuts the socket's signal connections first, so closing the socket as it is destroyed cannot
    // run the handlers, which capture this.
    ~Client() { m_socket.disconnect(); }
    void start() {
        m_running = true;
        send();
    }
    // With countWaiting, a request still unanswered counts (as a failure) with the time it has
    // waited so far; otherwise it is left out.
    void stop(bool countWaiting) {
        m_running = false;
        if (m_waiting && countWaiting) {
            m_waiting = false;
            m_done(0, m_clock.nsecsElapsed() / 1000);
        }
        // Disconnecting before abort keeps abort's disconnected signal from reporting a pending
        // request a second time, or at all when countWaiting is false.
        m_socket.disconnect();
        m_socket.abort();
    }

private:
    // Connects on demand with a blocking wait of up to 5 s, which holds up every client on this
    // thread; a failed connect is reported as status 0 with no latency and retried after 100 ms.
    void send() {
        if (!m_running)
            return;
        if (m_socket.state() != QAbstractSocket::ConnectedState) {
            m_socket.connectToHost(m_base.host(), quint16(m_base.port()));
            if (!m_socket.waitForConnected(5000)) {
                m_done(0, 0);
                QTimer::singleShot(100, &m_socket, [this] { send(); });
                return;
            }
        }
        m_buffer.clear();
        m_waiting = true;
        m_clock.start();
        m_socket.write(m_next());
    }
    // Collects bytes until the header block and Content-Length bytes of body are in; a header
    // without Content-Length counts as an empty body. Example: headers ending at offset 120 with
    // Content-Length 30 need 120 + 4 + 30 = 154 bytes.
    void onData() {
        m_buffer += m_socket.readAll();
        const qsizetype end = m_buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        qint64 length = 0;
        for (const QByteArray &line : m_buffer.left(end).split('\n'))
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        if (m_buffer.size() < end + 4 + length)
            return;
        m_waiting = false;
        // Bytes 9 to 11 of a status line such as "HTTP/1.1 200 OK" are the code; the next request
        // goes out at once from here.
        m_done(m_buffer.mid(9, 3).toInt(), m_clock.nsecsElapsed() / 1000);
        send();
    }

    QUrl m_base;
    std::function<QByteArray()> m_next;
    std::function<void(int, qint64)> m_done;
    QTcpSocket m_socket;
    QByteArray m_buffer;
    QElapsedTimer m_clock;
    bool m_waiting = false;
    bool m_running = false;
};

struct Account {
    QByteArray token;
    QByteArray id;
};

// Registers a new account under a random address, so every call gives a fresh user. Connection:
// close lets the read loop end when the server closes or 10 s pass silently; an answer without
// access_token, JSON or not, stops the program.
Account signUp(const Env &env, const QUrl &base) {
    const QByteArray body = QByteArray::fromStdString(Json{
        {"email", (QStringLiteral("load-") + QUuid::createUuid().toString(QUuid::Id128) +
                   QStringLiteral("@example.com"))
                      .toStdString()},
        {"password", "correct horse 1"}}.dump());
    QTcpSocket socket;
    socket.connectToHost(base.host(), quint16(base.port()));
    socket.waitForConnected(5000);
    socket.write("POST /auth/v1/signup HTTP/1.1\r\nHost: x\r\nConnection: close\r\napikey: " + env.anonKey +
                 "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) +
                 "\r\n\r\n" + body);
    QByteArray answer;
    while (socket.waitForReadyRead(10000))
        answer += socket.readAll();
    const QByteArray json = answer.mid(answer.indexOf("\r\n\r\n") + 4);
    const Json session = Json::parse(json.toStdString(), nullptr, false);
    if (!session.contains("access_token"))
        qFatal("sign-up failed: %s", answer.left(300).constData());
    return {QByteArray::fromStdString(session["access_token"].get<std::string>()),
            QByteArray::fromStdString(session["user"]["id"].get<std::string>())};
}

// Builds a raw HTTP/1.1 request, keep-alive by default; body headers are sent only with a body, so
// GETs carry no Content-Length.
QByteArray request(const Env &env, const Account &account, const QByteArray &method, const QByteArray &path,
                   const QByteArray &body = {}) {
    QByteArray out = method + ' ' + path + " HTTP/1.1\r\nHost: x\r\napikey: " + env.anonKey +
                     "\r\nAuthorization: Bearer " + account.token + "\r\n";
    if (!body.isEmpty())
        out +=
            "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n";
    return out + "\r\n" + body;
}

QByteArray pageRead(const Env &env, const Account &account) {
    return request(env, account, "GET", "/rest/v1/bookmarks?select=*&order=created_at.desc&limit=50");
}

struct Tally {
    qint64 requests = 0;
    qint64 errors = 0;
    std::vector<qint64> latencies;

    void add(int status, qint64 micros) {
        ++requests;
        if (status < 200 || status >= 300)
            ++errors;
        latencies.push_back(micros);
    }
    // Nearest-rank percentile in ms of latencies kept in microseconds, sorting in place. Example:
    // 200 latencies and p = 0.95 pick index 190; the min clamps p = 1 to the last element. Empty
    // gives 0.
    double percentile(double p) {
        if (latencies.empty())
            return 0;
        std::sort(latencies.begin(), latencies.end());
        return latencies[std::min(latencies.size() - 1, size_t(p * double(latencies.size())))] / 1000.0;
    }
};

// Runs all clients for the given time in a nested event loop, then stops each of them.
void runFor(int seconds, std::vector<std::unique_ptr<Client>> &clients, bool countWaiting) {
    for (auto &c : clients)
        c->start();
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    for (auto &c : clients)
        c->stop(countWaiting);
}

void mixedLoad(const Env &env, const QUrl &base) {
    const int clientCount = setting("BENCH_CLIENTS", 200);
    const int seconds = setting("BENCH_SECONDS", 60);
    std::vector<Account> accounts;
    for (int i = 0; i < 20; ++i)
        accounts.push_back(signUp(env, base));
    Tally tally;
    std::vector<std::unique_ptr<Client>> clients;
    for (int i = 0; i < clientCount; ++i) {
        // Client i uses account i % 20, so the default 200 clients put 10 on each account.
        const Account account = accounts[size_t(i) % accounts.size()];
        // Per-client counter, shared so it survives copies of the std::function: calls 5, 10, 15
        // and so on post a titled card, the other four of each five read a page.
        auto turn = std::make_shared<int>(0);
        clients.push_back(std::make_unique<Client>(
            base,
            [&env, account, turn] {
                if (++*turn % 5 == 0)
                    return request(
                        env, account, "POST", "/rest/v1/bookmarks",
                        QByteArray::fromStdString(Json{{"title", "Load " + std::to_string(*turn)}}.dump()));
                return pageRead(env, account);
            },
            [&tally](int status, qint64 micros) { tally.add(status, micros); }));
    }
    // Requests still pending at the end are left out; req/s divides by the nominal seconds, so
    // 12,000 requests in 60 s print 200.
    runFor(seconds, clients, false);
    std::printf(
        "mixed load: %d clients, %d s: %lld requests, %.0f req/s, %lld errors, p50 %.1f ms, p95 %.1f ms\n",
        clientCount, seconds, tally.requests, double(tally.requests) / seconds, tally.errors,
        tally.percentile(0.5), tally.percentile(0.95));
    std::fflush(stdout);
}

// p95 of another user's page reads, with or without a greedy user's slow requests running.
double otherUsersP95(const Env &env, const QUrl &base, bool withHog) {
    const Account other = signUp(env, base);
    const Account hog = signUp(env, base);
    // The slow filter needs a row to look at.
    {
        Tally ignored;
        std::vector<std::unique_ptr<Client>> one;
        one.push_back(std::make_unique<Client>(
            base, [&] { return request(env, hog, "POST", "/rest/v1/bookmarks", R"({"title":"aaaaaaaa"})"); },
            [&ignored](int s, qint64 m) { ignored.add(s, m); }));
        runFor(1, one, false);
    }
    // Thirty title.match filters inside one or=( ... ) list, each a nested repetition of a
    // followed by b and its index, so the seeded titles never match; the list is percent-encoded
    // into the query.
    QString tree = QStringLiteral("(");
    for (int i = 0; i < 30; ++i)
        tree += (i ? QStringLiteral(",") : QString()) +
                QStringLiteral("title.match.\"((a{1,40}){1,40}){1,40}b%1\"").arg(i);
    const QByteArray slowPath =
        "/rest/v1/bookmarks?select=id&or=" + QUrl::toPercentEncoding(tree + QStringLiteral(")"));
    std::vector<std::unique_ptr<Client>> hogs;
    Tally hogTally;
    // Hog clients start first and get a second to have their slow requests running before the
    // readers are timed.
    if (withHog) {
        for (int i = 0; i < 32; ++i)
            hogs.push_back(std::make_unique<Client>(
                base, [&] { return request(env, hog, "GET", slowPath); },
                [&hogTally](int s, qint64 m) { hogTally.add(s, m); }));
        for (auto &c : hogs)
            c->start();
        QEventLoop settle;
        QTimer::singleShot(1000, &settle, &QEventLoop::quit);
        settle.exec();
    }
    Tally tally;
    std::vector<std::unique_ptr<Client>> readers;
    for (int i = 0; i < 8; ++i)
        readers.push_back(std::make_unique<Client>(
            base, [&] { return pageRead(env, other); }, [&tally](int s, qint64 m) { tally.add(s, m); }));
    // Here a read still stuck when time runs out counts as a failure with its wait so far instead
    // of dropping out of the p95; the hogs stop afterwards, their pending requests uncounted.
    runFor(15, readers, true);
    for (auto &c : hogs)
        c->stop(false);
    const double p95 = tally.percentile(0.95);
    std::printf("fair share: other user's reads %s: %lld requests, p50 %.1f ms, p95 %.1f ms\n",
                withHog ? "beside 32 slow requests" : "alone", tally.requests, tally.percentile(0.5), p95);
    std::fflush(stdout);
    return p95;
}

} // namespace

// BENCH_ONLY set to mixed or fair runs only that part; unset or empty runs both, and any other
// value runs neither.
int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    const Env env = loadEnv();
    const QUrl base(QString::fromUtf8(env.url));
    const QByteArray only = qgetenv("BENCH_ONLY");
    if (only.isEmpty() || only == "mixed")
        mixedLoad(env, base);
    if (only.isEmpty() || only == "fair") {
        const double alone = otherUsersP95(env, base, false);
        const double beside = otherUsersP95(env, base, true);
        // The alone figure is floored at 0.001 ms so an empty run, whose percentile is 0, does not
        // divide by zero. Example: 10.0 ms beside and 4.0 ms alone print 2.50.
        std::printf("fair share: p95 beside the slow user / alone = %.2f\n", beside / std::max(alone, 0.001));
    }
    return 0;
}
