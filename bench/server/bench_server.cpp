// Latency of the backend's hot reads, through tavrin-server and, in the same run, the server's
// exact transaction (the statements its REST planner builds, with the same role switch) over a
// raw libpq connection, so that the ratio shows what the server itself adds. The server's pool
// keeps its statements prepared; the raw side sends them unprepared, parsed and planned anew
// each time, as the server did before, and for the list pages and unpaged reads a second raw
// figure ("raw kept") runs them prepared on the raw connections too.
//
//   card list page   50 cards in the client's order, offsets 0, 5,000 and 9,950, for 20 users
//                    of 10,000 cards each (every read sees the others' rows in the table),
//                    1 and 8 requests in flight
//   search           search_bookmarks over an account of 100,000 cards, ten kinds of query
//   section counts   the client's unpaged read of the three count columns of 10,000 cards
//   unpaged read     the client's unpaged read of all 10,000 cards of an account
//
// The accounts come from the realistic account generator (seed_cards.sql); they are made on
// the first run and reused by later runs against the same backend.
//
//   scripts/local-backend.sh start /tmp/bench-backend
//   TAVRIN_BACKEND_ENV=/tmp/bench-backend/backend.env build/release/bench/server/bench_server
//
// BENCH_REQUESTS (list requests per cell, default 400), BENCH_SEARCHES (runs per search kind,
// default 40), BENCH_READS (runs of each unpaged read, default 20), BENCH_SEED_SQL (the
// generator, default the shared bench-accounts folder).
#include "bench_env.h"
#include "db/pg_connection.h"
#include "db/request_transaction.h"
#include "rest/catalog.h"
#include "rest/rest_plan.h"
#include "rest/rest_request.h"
#include "rest/rpc_plan.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTcpSocket>
#include <QUrlQuery>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

using Json = nlohmann::ordered_json;
using namespace tavrin::server;

namespace {

// As many statements as the server's pool keeps per connection.
constexpr size_t kKeptStatements = 64;

using Env = BenchEnv;

Env loadEnv() {
    return loadBenchEnv();
}

int setting(const char *name, int fallback) {
    const int value = qEnvironmentVariableIntValue(name);
    return value > 0 ? value : fallback;
}

struct Stats {
    double p50 = 0;
    double p95 = 0;
};

Stats summarise(std::vector<double> latencies) {
    if (latencies.empty())
        return {};
    std::sort(latencies.begin(), latencies.end());
    return {latencies[latencies.size() / 2], latencies[size_t(double(latencies.size() - 1) * 0.95)]};
}

double elapsedMs(const QElapsedTimer &timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}

struct Account {
    QByteArray id;
    QByteArray token;
};

// One REST call as the client sends it: path (after /rest/v1/), query, verb and body.
struct Call {
    QString path;
    QByteArray query;
    QByteArray method = "GET";
    QByteArray body;
};

// A minimal HTTP/1.1 client on one kept-alive connection, blocking, used by one thread, so
// that a call through the server costs the client no more than the raw SQL path's libpq
// call does (QNetworkAccessManager hands every reply across threads, which on a busy machine
// adds milliseconds that are not the server's).
class HttpClient {
public:
    HttpClient(const QByteArray &url, QByteArray anonKey)
        : m_anonKey(std::move(anonKey)) {
        const QUrl parsed = QUrl::fromEncoded(url);
        m_host = parsed.host();
        m_port = quint16(parsed.port(80));
    }

    // Answers the status and the body; status 0 when the exchange failed.
    std::pair<int, QByteArray> send(const Call &call, const QByteArray &token) {
        if (m_socket.state() != QAbstractSocket::ConnectedState) {
            m_socket.abort();
            m_socket.connectToHost(m_host, m_port);
            if (!m_socket.waitForConnected(10000))
                return {0, {}};
        }
        QByteArray request = call.method + " /rest/v1/" + call.path.toUtf8() +
                             (call.query.isEmpty() ? QByteArray() : "?" + call.query) + " HTTP/1.1\r\n";
        request +=
            "Host: " + m_host.toUtf8() + "\r\napikey: " + m_anonKey + "\r\nAuthorization: Bearer " + token +
            "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(call.body.size()) +
            "\r\n\r\n" + call.body;
        m_socket.write(request);
        QByteArray data;
        qsizetype headerEnd = -1;
        qsizetype length = -1;
        while (headerEnd < 0 || data.size() < headerEnd + 4 + length) {
            if (!m_socket.waitForReadyRead(60000)) {
                m_socket.abort();
                return {0, {}};
            }
            data += m_socket.readAll();
            if (headerEnd < 0 && (headerEnd = data.indexOf("\r\n\r\n")) >= 0) {
                for (const QByteArray &line : data.left(headerEnd).split('\n'))
                    if (line.toLower().startsWith("content-length:"))
                        length = line.mid(15).trimmed().toLongLong();
                if (length < 0) {
                    m_socket.abort();
                    return {0, {}};
                }
            }
        }
        const int status = data.mid(9, 3).toInt();
        return {status, data.mid(headerEnd + 4, length)};
    }

private:
    QByteArray m_anonKey;
    QString m_host;
    quint16 m_port = 80;
    QTcpSocket m_socket;
};

class Bench {
public:
    explicit Bench(Env env)
        : m_env(std::move(env))
        , m_conninfo("host=" + m_env.pgHost + " port=" + m_env.pgPort + " user=postgres dbname=tavrin")
        , m_admin(m_conninfo) {}

    PgConnection &admin() { return m_admin; }

    Json post(const QByteArray &path, const Json &body, const QByteArray &token = {}) {
        QNetworkRequest request(QUrl::fromEncoded(m_env.url + path));
        request.setRawHeader("apikey", m_env.anonKey);
        if (!token.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + token);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        QNetworkReply *reply = m_nam.post(request, QByteArray::fromStdString(body.dump()));
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        const QByteArray data = reply->readAll();
        reply->deleteLater();
        return Json::parse(data.constBegin(), data.constEnd(), nullptr, false);
    }

    // Signs in to the account of `email`, registering it first when it does not exist yet.
    Account account(const QByteArray &email) {
        const Json credentials = {{"email", email.toStdString()}, {"password", "bench-password-1"}};
        Json session = post("/auth/v1/token?grant_type=password", credentials);
        if (!session.is_object() || !session.contains("access_token"))
            session = post("/auth/v1/signup", credentials);
        if (!session.is_object() || !session.contains("access_token"))
            qFatal("cannot sign in as %s: %s", email.constData(), session.dump().c_str());
        return {QByteArray::fromStdString(session["user"]["id"].get<std::string>()),
                QByteArray::fromStdString(session["access_token"].get<std::string>())};
    }

    void loadGenerator() {
        const QString file = qEnvironmentVariable(
            "BENCH_SEED_SQL", QStringLiteral(TAVRIN_BENCH_ACCOUNTS_DIR "/seed_cards.sql"));
        QProcess psql;
        psql.start(QStringLiteral("psql"),
                   {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"),
                    QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-h"), QString::fromUtf8(m_env.pgHost),
                    QStringLiteral("-p"), QString::fromUtf8(m_env.pgPort), QStringLiteral("-U"),
                    QStringLiteral("postgres"), QStringLiteral("-d"), QStringLiteral("tavrin"),
                    QStringLiteral("-f"), file});
        if (!psql.waitForFinished(120000) || psql.exitCode() != 0)
            qFatal("cannot load the account generator %s: %s", qPrintable(file),
                   psql.readAllStandardError().constData());
    }

    // Gives the account exactly `cards` live generated cards (kept when it has them already).
    void seed(const Account &account, int cards, double seed, double fullTextShare) {
        const auto have =
            m_admin.exec("select count(*) from public.bookmarks where user_id = $1::uuid", {account.id})
                .scalar()
                .value_or("0")
                .toInt();
        if (have == cards)
            return;
        m_admin.exec("delete from public.bookmarks where user_id = $1::uuid", {account.id});
        m_admin.exec("select perf.seed_cards($1::uuid, $2::int, $3::float8, $4::float8)",
                     {account.id, QByteArray::number(cards), QByteArray::number(seed),
                      QByteArray::number(fullTextShare)});
    }

    void loadCatalog() { m_catalog = Catalog::load(m_admin); }

    // The plan the server makes of `call` for `account`.
    RestPlan plan(const Call &call, const Account &account) const {
        HttpRequest request;
        request.method = call.method;
        request.path = QStringLiteral("/rest/v1/") + call.path;
        request.rawQuery = call.query;
        request.query = parseQueryString(call.query);
        request.body = call.body;
        std::set<QString> argNames;
        const bool rpc = call.path.startsWith(QLatin1String("rpc/"));
        if (rpc)
            for (const FunctionInfo *f : m_catalog->functions(call.path.mid(4)))
                for (const FunctionArg &a : f->args)
                    argNames.insert(a.name);
        auto parsed = readRestCall(request, call.path, argNames, 1000);
        if (!std::holds_alternative<RestCall>(parsed))
            qFatal("the bench's request does not parse");
        const RestCall restCall = std::get<RestCall>(parsed);
        Parsed<RestPlan> planned = RestError{};
        if (rpc) {
            const Json args = Json::parse(call.body.toStdString());
            std::vector<QString> keys;
            for (const auto &item : args.items())
                keys.push_back(QString::fromStdString(item.key()));
            auto function = resolveFunction(*m_catalog, restCall.name, keys);
            if (!std::holds_alternative<const FunctionInfo *>(function))
                qFatal("the bench's procedure is unknown");
            planned = planRpc(restCall, *std::get<const FunctionInfo *>(function), args);
        } else {
            planned = planRestCall(restCall, *m_catalog, Json(), {}, "authenticated");
        }
        if (!std::holds_alternative<RestPlan>(planned))
            qFatal("the bench's request cannot be planned");
        RestPlan out = std::get<RestPlan>(std::move(planned));
        RequestRole role;
        role.role = "authenticated";
        role.claimsJson = R"({"role":"authenticated","aud":"authenticated","sub":")" + account.id + "\"}";
        role.subject = account.id;
        out.context = RequestContext{role, call.method, "/" + call.path.toUtf8(), "{}"};
        return out;
    }

    // `total` calls with `parallel` in flight through the server, from `parallel` threads with
    // a connection each (as the raw SQL path below); latencies in ms.
    std::vector<double> viaServer(int total, int parallel,
                                  const std::function<std::pair<Call, Account>(int)> &make) {
        std::vector<std::pair<Call, Account>> calls;
        calls.reserve(size_t(total));
        for (int i = 0; i < total; ++i)
            calls.push_back(make(i));
        std::vector<double> latencies;
        std::mutex mutex;
        std::atomic<int> next{0};
        std::atomic<int> failures{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < parallel; ++t) {
            threads.emplace_back([&, t] {
                HttpClient client(m_env.url, m_env.anonKey);
                // One call untimed first, as on the raw side below, whose new connection
                // would otherwise pay its session's first lookups in the timed calls.
                client.send(calls[size_t(t % total)].first, calls[size_t(t % total)].second.token);
                for (int i = next++; i < total; i = next++) {
                    QElapsedTimer timer;
                    timer.start();
                    const auto [status, body] =
                        client.send(calls[size_t(i)].first, calls[size_t(i)].second.token);
                    const double ms = elapsedMs(timer);
                    if (status < 200 || status >= 300)
                        ++failures;
                    const std::lock_guard lock(mutex);
                    latencies.push_back(ms);
                }
            });
        }
        for (std::thread &thread : threads)
            thread.join();
        if (failures)
            std::printf("  (%d failed requests)\n", failures.load());
        return latencies;
    }

    // The same calls as the server's transactions on `parallel` raw connections.
    // kept: the connections keep the statements prepared, as the server's pool does (without,
    // every statement is parsed and planned anew, as the server sent them before it kept them).
    std::vector<double> viaSql(int total, int parallel,
                               const std::function<std::pair<Call, Account>(int)> &make, bool kept = false) {
        std::vector<RestPlan> plans;
        plans.reserve(size_t(total));
        for (int i = 0; i < total; ++i) {
            const auto [call, account] = make(i);
            plans.push_back(plan(call, account));
        }
        std::vector<double> latencies;
        std::mutex mutex;
        std::atomic<int> next{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < parallel; ++t) {
            threads.emplace_back([&, t] {
                PgConnection connection(m_conninfo);
                connection.ensureConnected();
                connection.keepStatements(kept ? kKeptStatements : 0);
                executeRestPlan(connection, plans[size_t(t % total)]);
                for (int i = next++; i < total; i = next++) {
                    QElapsedTimer timer;
                    timer.start();
                    executeRestPlan(connection, plans[size_t(i)]);
                    const double ms = elapsedMs(timer);
                    const std::lock_guard lock(mutex);
                    latencies.push_back(ms);
                }
            });
        }
        for (std::thread &thread : threads)
            thread.join();
        return latencies;
    }

    // The client's unpaged read (readAllRows): chunks of 1,000 rows until a short one; a read
    // ordered by the id alone asks for the ids after the last one read, any other by offset.
    // `fetch` runs one chunk and answers its rows. Returns the rows read.
    static int unpaged(const Call &first, const std::function<Json(const Call &)> &fetch) {
        const bool byKey = first.query.endsWith("&order=id.asc");
        int rows = 0;
        QByteArray after;
        for (int offset = 0;; offset += 1000) {
            Call call = first;
            if (!byKey)
                call.query += "&offset=" + QByteArray::number(offset);
            else if (!after.isEmpty())
                call.query += "&id=gt." + after;
            call.query += "&limit=1000";
            const Json chunk = fetch(call);
            rows += int(chunk.size());
            if (byKey && !chunk.empty())
                after = QByteArray::fromStdString(chunk.back().at("id").get<std::string>());
            if (chunk.size() < 1000)
                return rows;
        }
    }

    int unpagedViaServer(HttpClient &client, const Call &first, const Account &account) {
        return unpaged(first, [&](const Call &call) {
            const QByteArray data = client.send(call, account.token).second;
            return Json::parse(data.constBegin(), data.constEnd(), nullptr, false);
        });
    }

    int unpagedViaSql(PgConnection &connection, const Call &first, const Account &account) {
        return unpaged(first, [&](const Call &call) {
            const RestOutcome out = executeRestPlan(connection, plan(call, account));
            return Json::parse(out.body.constBegin(), out.body.constEnd(), nullptr, false);
        });
    }

    QByteArray conninfo() const { return m_conninfo; }
    QByteArray url() const { return m_env.url; }
    QByteArray anonKey() const { return m_env.anonKey; }

private:
    Env m_env;
    QByteArray m_conninfo;
    PgConnection m_admin;
    QNetworkAccessManager m_nam;
    std::shared_ptr<const Catalog> m_catalog;
};

// The server's side when its connections keep statements, the raw side's when they are sent
// as before (its exact former transaction), and the raw side's with statements kept too.
void rowKept(const char *label, const Stats &server, const Stats &sql, const Stats &kept) {
    std::printf("  %-34s server p50 %7.2f p95 %7.2f ms | raw SQL p50 %7.2f p95 %7.2f ms | p95 ratio %.2f\n"
                "  %-34s %35s | raw kept p50 %6.2f p95 %7.2f ms | p95 ratio %.2f\n",
                label, server.p50, server.p95, sql.p50, sql.p95, sql.p95 > 0 ? server.p95 / sql.p95 : 0.0, "",
                "", kept.p50, kept.p95, kept.p95 > 0 ? server.p95 / kept.p95 : 0.0);
}

void row(const char *label, const Stats &server, const Stats &sql) {
    std::printf("  %-34s server p50 %7.2f p95 %7.2f ms | raw SQL p50 %7.2f p95 %7.2f ms | p95 ratio %.2f\n",
                label, server.p50, server.p95, sql.p50, sql.p95, sql.p95 > 0 ? server.p95 / sql.p95 : 0.0);
}

const char *const kListColumns = "id,user_id,collection_id,url,title,description,excerpt,cover_image_url,"
                                 "favicon_url,type,tags,is_favorite,sort_order,domain,created_at,updated_at,"
                                 "deleted_at,cached_at,last_checked_at,http_status,file_path,file_name,"
                                 "file_size,file_mime,remind_at";

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    Bench bench(loadEnv());
    const int requests = setting("BENCH_REQUESTS", 400);
    const int searches = setting("BENCH_SEARCHES", 40);
    const int reads = setting("BENCH_READS", 20);

    std::printf("preparing 20 accounts of 10,000 cards and one of 100,000 (first run only)...\n");
    bench.loadGenerator();
    std::vector<Account> users;
    for (int i = 0; i < 20; ++i)
        users.push_back(bench.account("bench.list." + QByteArray::number(i) + "@example.test"));
    const Account searcher = bench.account("bench.search@example.test");
    for (int i = 0; i < 20; ++i)
        bench.seed(users[size_t(i)], 10000, 0.01 * (i + 1), 0.0);
    bench.seed(searcher, 100000, 0.5, 0.1);
    // Statistics and the visibility map as autovacuum leaves them on a settled database (a
    // fresh bulk load has neither, and index-only reads then still visit every row).
    bench.admin().exec("vacuum analyze");
    bench.loadCatalog();

    std::printf("\ncard list page: 50 cards, order=created_at.desc.nullslast,id.asc, 20 users x 10,000 "
                "cards (%d requests per cell)\n",
                requests);
    for (const int offset : {0, 5000, 9950}) {
        for (const int parallel : {1, 8}) {
            const auto make = [&](int i) {
                Call call{QStringLiteral("bookmarks"),
                          QByteArray("select=") + kListColumns +
                              "&deleted_at=is.null&order=created_at.desc.nullslast,id.asc&offset=" +
                              QByteArray::number(offset) + "&limit=50",
                          "GET",
                          {}};
                return std::pair{call, users[size_t(i % 20)]};
            };
            // Every account's page read once untimed, so that no side meets it cold.
            bench.viaSql(20, 1, make);
            const Stats server = summarise(bench.viaServer(requests, parallel, make));
            const Stats sql = summarise(bench.viaSql(requests, parallel, make));
            const Stats kept = summarise(bench.viaSql(requests, parallel, make, true));
            const QByteArray label =
                "offset " + QByteArray::number(offset) + ", " + QByteArray::number(parallel) + " in flight";
            rowKept(label.constData(), server, sql, kept);
        }
    }

    std::printf("\nsearch_bookmarks over 100,000 cards (%d runs per kind, 1 in flight)\n", searches);
    const std::vector<std::pair<const char *, const char *>> kinds = {
        {"common word (ru)", "рецепт"},
        {"common word (en)", "guide"},
        {"common short stem (ru)", "кофе"},
        {"common short stem (en)", "api"},
        {"rare word (ru)", "ламантин"},
        {"rare word (en)", "axolotl"},
        {"prefix (ru)", "програм"},
        {"prefix (en)", "kubern"},
        {"two words (ru)", "кофе город"},
        {"two words (en)", "postgres performance"},
        {"address fragment (host)", "habr.com"},
        {"address fragment (path)", "wiki/"},
    };
    std::vector<double> allSearches;
    for (const auto &[label, query] : kinds) {
        const auto make = [&, query = query](int) {
            // The client asks for the list's columns, not the archived text.
            Call call{QStringLiteral("rpc/search_bookmarks"), QByteArray("select=") + kListColumns, "POST",
                      QByteArray::fromStdString(Json{{"search_query", query}}.dump())};
            return std::pair{call, searcher};
        };
        const std::vector<double> server = bench.viaServer(searches, 1, make);
        allSearches.insert(allSearches.end(), server.begin(), server.end());
        row(label, summarise(server), summarise(bench.viaSql(searches, 1, make)));
    }
    std::printf("  all kinds together: server p95 %.2f ms\n", summarise(allSearches).p95);

    std::printf("\nunpaged reads in chunks of 1,000 of a 10,000-card account (%d runs)\n", reads);
    const Call counts{QStringLiteral("bookmarks"),
                      "select=id,is_favorite,collection_id,type&deleted_at=is.null&order=id.asc",
                      "GET",
                      {}};
    const Call everything{QStringLiteral("bookmarks"),
                          QByteArray("select=") + kListColumns +
                              "&deleted_at=is.null&order=created_at.desc.nullslast,id.asc",
                          "GET",
                          {}};
    PgConnection raw(bench.conninfo());
    raw.ensureConnected();
    PgConnection rawKept(bench.conninfo());
    rawKept.ensureConnected();
    rawKept.keepStatements(kKeptStatements);
    HttpClient http(bench.url(), bench.anonKey());
    for (const auto &[label, call] :
         {std::pair{"section counts", counts}, std::pair{"all cards", everything}}) {
        std::vector<double> server;
        std::vector<double> sql;
        std::vector<double> kept;
        int rows = 0;
        for (int i = 0; i < reads; ++i) {
            const Account &user = users[size_t(i % 20)];
            // The first of the three to read an account finds fewer of its rows in the
            // database's buffers than the two after it, so each path goes first in turn.
            for (int turn = 0; turn < 3; ++turn) {
                QElapsedTimer timer;
                timer.start();
                switch ((i + turn) % 3) {
                case 0:
                    rows = bench.unpagedViaServer(http, call, user);
                    server.push_back(elapsedMs(timer));
                    break;
                case 1:
                    bench.unpagedViaSql(raw, call, user);
                    sql.push_back(elapsedMs(timer));
                    break;
                default:
                    bench.unpagedViaSql(rawKept, call, user);
                    kept.push_back(elapsedMs(timer));
                    break;
                }
            }
        }
        if (rows != 10000)
            std::printf("  (%s read %d rows, not 10,000)\n", label, rows);
        rowKept(label, summarise(server), summarise(sql), summarise(kept));
    }
    return 0;
}
