// Requests per second and p95 latency of the card-list page request (50 rows of a
// 10,000-card account) with and without 50 slow clients connected: each sends a request
// head a byte at a time and never finishes it, and reconnects whenever the server drops it.
//
//   scripts/local-backend.sh start /tmp/bench-backend
//   TAVRIN_BACKEND_ENV=/tmp/bench-backend/backend.env build/<preset>/bench/server/bench_slow_clients
#include "bench_env.h"
#include "db/pg_connection.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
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
using tavrin::server::PgConnection;

namespace {

using Env = BenchEnv;

Env loadEnv() {
    return loadBenchEnv();
}

// failures counts replies that ended with an error. Their latencies are still recorded and counted
// in the rate.
struct Stats {
    double perSecond = 0;
    double p95Ms = 0;
    double medianMs = 0;
    int failures = 0;
};

// Sends `total` requests with `parallel` in flight and times each.
Stats measure(QNetworkAccessManager &nam, int total, int parallel,
              const std::function<QNetworkRequest()> &make) {
    std::vector<double> latencies;
    int started = 0;
    Stats stats;
    QEventLoop loop;
    QElapsedTimer wall;
    wall.start();
    // Each call starts at most one request. Each finished reply records its time and calls launch
    // again, so `parallel` requests stay in flight until `total` have been started. The loop quits
    // once every one has finished.
    std::function<void()> launch = [&] {
        if (started >= total)
            return;
        ++started;
        // Each request gets its own timer. It is shared with the finished handler, which runs
        // after launch has returned.
        auto timer = std::make_shared<QElapsedTimer>();
        timer->start();
        QNetworkReply *reply = nam.get(make());
        QObject::connect(reply, &QNetworkReply::finished, &loop, [&, reply, timer] {
            latencies.push_back(double(timer->nsecsElapsed()) / 1e6);
            if (reply->error() != QNetworkReply::NoError)
                ++stats.failures;
            // The body is read and discarded. The reply is deleted later because this runs inside
            // its own signal.
            reply->readAll();
            reply->deleteLater();
            if (int(latencies.size()) == total)
                loop.quit();
            else
                launch();
        });
    };
    // When total is below parallel, the extra calls return at once.
    for (int i = 0; i < parallel; ++i)
        launch();
    loop.exec();
    std::sort(latencies.begin(), latencies.end());
    // The rate is finished requests over the wall time of the whole run, including its start-up.
    stats.perSecond = double(latencies.size()) / (double(wall.nsecsElapsed()) / 1e9);
    // The indices come from the sorted list. With 2000 latencies, p95 is element int(1999 × 0.95)
    // = 1899 and the median is element 1000.
    stats.p95Ms = latencies[size_t(double(latencies.size() - 1) * 0.95)];
    stats.medianMs = latencies[latencies.size() / 2];
    return stats;
}

// A client that trickles a request head and never ends it; it comes back when dropped.
class SlowClient : public QObject {
public:
    // Once a second, while connected, one more byte of m_head is written. The index wraps modulo
    // its size, so the head repeats from "GET" forever. Because m_head contains no blank line, the
    // request head is never complete.
    SlowClient(const QUrl &base, int *reconnects)
        : m_base(base)
        , m_reconnects(reconnects) {
        m_tick.setInterval(1000);
        QObject::connect(&m_tick, &QTimer::timeout, this, [this] {
            if (m_socket.state() == QAbstractSocket::ConnectedState)
                m_socket.write(QByteArray(1, m_head[m_sent++ % m_head.size()]));
        });
        // Anything the server sends, such as an error reply, is read and thrown away so it does
        // not pile up in the socket buffer.
        QObject::connect(&m_socket, &QTcpSocket::readyRead, this, [this] { m_socket.readAll(); });
        // Every drop increments the counter owned by main, which must outlive the clients. The
        // connection is reopened 100 ms later.
        QObject::connect(&m_socket, &QTcpSocket::disconnected, this, [this] {
            ++*m_reconnects;
            QTimer::singleShot(100, this, [this] { open(); });
        });
        open();
        m_tick.start();
    }

private:
    void open() {
        // Restarting at zero makes each new connection begin the head from its first byte.
        m_sent = 0;
        m_socket.connectToHost(m_base.host(), quint16(m_base.port()));
    }

    QUrl m_base;
    int *m_reconnects;
    QTcpSocket m_socket;
    QTimer m_tick;
    QByteArray m_head = "GET /rest/v1/bookmarks?select=id HTTP/1.1\r\nHost: bench\r\nX-Padding: ";
    int m_sent = 0;
};

QByteArray signUp(QNetworkAccessManager &nam, const Env &env, QByteArray *id) {
    QNetworkRequest request(QUrl(QString::fromUtf8(env.url + "/auth/v1/signup")));
    request.setRawHeader("apikey", env.anonKey);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    const Json body = {{"email", (QStringLiteral("bench.") + QUuid::createUuid().toString(QUuid::Id128) +
                                  QStringLiteral("@example.test"))
                                     .toStdString()},
                       {"password", "bench-password"}};
    QNetworkReply *reply = nam.post(request, QByteArray::fromStdString(body.dump()));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const Json session = Json::parse(reply->readAll().toStdString());
    reply->deleteLater();
    *id = QByteArray::fromStdString(session["user"]["id"].get<std::string>());
    return QByteArray::fromStdString(session["access_token"].get<std::string>());
}

void report(const char *name, const Stats &s) {
    // The failure count is appended only when it is not zero.
    std::printf("  %-28s %8.1f req/s  p50 %7.2f ms  p95 %7.2f ms%s\n", name, s.perSecond, s.medianMs, s.p95Ms,
                s.failures ? qPrintable(QStringLiteral("  (%1 failed)").arg(s.failures)) : "");
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    // Unbuffered output lets each result line appear as its phase ends.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    const Env env = loadEnv();
    PgConnection db("host=" + env.pgHost + " port=" + env.pgPort + " user=postgres dbname=tavrin");
    QNetworkAccessManager nam;
    // BENCH_REQUESTS overrides the count. An unset, non-numeric or non-positive value gives 2000.
    const int requests = qEnvironmentVariableIntValue("BENCH_REQUESTS") > 0
                             ? qEnvironmentVariableIntValue("BENCH_REQUESTS")
                             : 2000;
    const int parallel = 6;
    const int slowCount = 50;

    QByteArray userId;
    const QByteArray token = signUp(nam, env, &userId);
    // Adds 10,000 cards for the new user, spread over 500 sites and 20 tags. Their created_at
    // values are one second apart, so the created_at ordering has no ties.
    db.exec("insert into public.bookmarks (user_id, url, title, tags, created_at) "
            "select $1::uuid, 'https://site' || (i % 500) || '.example.com/page/' || i, 'Card ' || i, "
            "array['tag' || (i % 20)], now() - make_interval(secs => i) from generate_series(1, 10000) as i",
            {userId});
    // Refreshes the table's planner statistics after the bulk insert, before anything is timed.
    db.exec("analyze public.bookmarks");

    // bounded(200) gives 0 to 199, so the offset is a random multiple of 50 from 0 to 9950. Each
    // request therefore reads one of the 200 pages of 50 cards.
    const std::function<QNetworkRequest()> page = [&] {
        QNetworkRequest r(QUrl::fromEncoded(
            env.url +
            "/rest/v1/"
            "bookmarks?select=id,user_id,collection_id,url,title,description,excerpt,cover_image_url,"
            "favicon_url,type,tags,is_favorite,sort_order,domain,created_at,updated_at,deleted_at,cached_at,"
            "last_checked_at,http_status,file_path,file_name,file_size,file_mime,remind_at"
            "&deleted_at=is.null&order=created_at.desc.nullslast&offset=" +
            QByteArray::number(50 * QRandomGenerator::global()->bounded(200)) + "&limit=50"));
        r.setRawHeader("apikey", env.anonKey);
        r.setRawHeader("Authorization", "Bearer " + token);
        return r;
    };

    std::printf("card list page (50 rows of a 10,000-card account), %d requests, %d in flight\n", requests,
                parallel);
    // 200 requests whose results are thrown away, so the first timed run does not pay start-up
    // costs.
    measure(nam, 200, parallel, page); // warm-up
    report("no slow clients", measure(nam, requests, parallel, page));

    int reconnects = 0;
    std::vector<std::unique_ptr<SlowClient>> slow;
    const QUrl base(QString::fromUtf8(env.url));
    for (int i = 0; i < slowCount; ++i)
        slow.push_back(std::make_unique<SlowClient>(base, &reconnects));
    // Two seconds for the slow clients to connect and start trickling bytes before the second
    // measurement.
    QEventLoop settle;
    QTimer::singleShot(2000, &settle, &QEventLoop::quit);
    settle.exec();
    report("50 slow clients connected", measure(nam, requests, parallel, page));
    // Counts drops during both the settling pause and the measurement.
    std::printf("  slow clients dropped by the server and reconnected: %d\n", reconnects);
    return 0;
}
