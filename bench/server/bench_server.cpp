// Requests per second and p95 latency of the card-list page request (50 rows of a
// 10,000-card account) and of search_bookmarks over a 100,000-card account, through the
// server, with the same statements run straight on the database as the baseline.
//
//   scripts/local-backend.sh start /tmp/bench-backend
//   TAVRIN_BACKEND_ENV=/tmp/bench-backend/backend.env build/<preset>/bench/server/bench_server
#include "db/pg_connection.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QUuid>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;
using tavrin::server::PgConnection;

namespace {

struct Env {
    QByteArray url, anonKey, pgHost, pgPort;
};

Env loadEnv() {
    Env env;
    QFile file(qEnvironmentVariable("TAVRIN_BACKEND_ENV"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("set TAVRIN_BACKEND_ENV to the backend.env of a running local backend");
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QByteArray key = line.left(line.indexOf('='));
        const QByteArray value = line.mid(key.size() + 1).trimmed();
        if (key == "TAVRIN_BACKEND_URL")
            env.url = value;
        else if (key == "TAVRIN_ANON_KEY")
            env.anonKey = value;
        else if (key == "TAVRIN_PG_HOST")
            env.pgHost = value;
        else if (key == "TAVRIN_PG_PORT")
            env.pgPort = value;
    }
    return env;
}

struct Stats {
    double perSecond = 0;
    double p95Ms = 0;
    double medianMs = 0;
};

Stats summarise(std::vector<double> latencies, double seconds) {
    std::sort(latencies.begin(), latencies.end());
    Stats s;
    s.perSecond = double(latencies.size()) / seconds;
    s.p95Ms = latencies[size_t(double(latencies.size() - 1) * 0.95)];
    s.medianMs = latencies[latencies.size() / 2];
    return s;
}

// Sends `total` requests with `parallel` in flight and times each.
Stats measureHttp(QNetworkAccessManager &nam, int total, int parallel,
                  const std::function<QNetworkRequest()> &make, const QByteArray &verb,
                  const std::function<QByteArray()> &body) {
    std::vector<double> latencies;
    int started = 0;
    int failures = 0;
    QEventLoop loop;
    QElapsedTimer wall;
    wall.start();
    std::function<void()> launch = [&] {
        if (started >= total)
            return;
        ++started;
        auto *timer = new QElapsedTimer;
        timer->start();
        QNetworkReply *reply = nam.sendCustomRequest(make(), verb, body());
        QObject::connect(reply, &QNetworkReply::finished, &loop, [&, reply, timer] {
            latencies.push_back(double(timer->nsecsElapsed()) / 1e6);
            delete timer;
            if (reply->error() != QNetworkReply::NoError)
                ++failures;
            reply->readAll();
            reply->deleteLater();
            if (int(latencies.size()) == total)
                loop.quit();
            else
                launch();
        });
    };
    for (int i = 0; i < parallel; ++i)
        launch();
    loop.exec();
    if (failures)
        std::printf("  (%d failed requests)\n", failures);
    return summarise(latencies, double(wall.nsecsElapsed()) / 1e9);
}

Stats measureSql(PgConnection &c, int total, const QByteArray &claims,
                 const std::function<QByteArray()> &sql) {
    std::vector<double> latencies;
    QElapsedTimer wall;
    wall.start();
    for (int i = 0; i < total; ++i) {
        QElapsedTimer t;
        t.start();
        c.exec("begin read only");
        c.exec("select set_config('role', 'authenticated', true), set_config('request.jwt.claims', $1, true)",
               {claims});
        c.exec(sql());
        c.exec("commit");
        latencies.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    return summarise(latencies, double(wall.nsecsElapsed()) / 1e9);
}

struct Account {
    QByteArray id;
    QByteArray token;
};

Account signUp(QNetworkAccessManager &nam, const Env &env) {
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
    return {QByteArray::fromStdString(session["user"]["id"].get<std::string>()),
            QByteArray::fromStdString(session["access_token"].get<std::string>())};
}

void seed(PgConnection &c, const QByteArray &userId, int cards) {
    // Words from a small vocabulary, so searches match a realistic share of the cards.
    c.exec("insert into public.bookmarks (user_id, url, title, description, tags, created_at) "
           "select $1::uuid, 'https://site' || (i % 500) || '.example.com/page/' || i, "
           "(array['Рецепт','Обзор','Guide','Заметки','Интервью','Report','История','Анализ'])[1 + i % 8] "
           "|| ' ' || (array['кофе','python','город','музыка','qt','погода','книги','космос'])[1 + (i / 8) % "
           "8] || ' ' || i, "
           "'Описание карточки номер ' || i || ' about ' || (array['linux','postgres','travel','food'])[1 + "
           "i % 4], "
           "array['tag' || (i % 20), 'tema' || (i % 7)], now() - make_interval(secs => i) "
           "from generate_series(1, $2::int) as i",
           {userId, QByteArray::number(cards)});
    c.exec("analyze public.bookmarks");
}

const char *const kListColumns = "id,user_id,collection_id,url,title,description,excerpt,cover_image_url,"
                                 "favicon_url,type,tags,is_favorite,"
                                 "sort_order,domain,created_at,updated_at,deleted_at,cached_at,last_checked_"
                                 "at,http_status,file_path,file_name,"
                                 "file_size,file_mime,remind_at";

// One request at a time against the same statement straight on the database gives the
// server's own share; six in flight show the throughput of the pool.
void report(const char *name, const Stats &single, const Stats &parallel, const Stats &direct) {
    std::printf("%s\n", name);
    std::printf("  server, 1 in flight : %8.1f req/s  p50 %7.2f ms  p95 %7.2f ms\n", single.perSecond,
                single.medianMs, single.p95Ms);
    std::printf("  server, 6 in flight : %8.1f req/s  p50 %7.2f ms  p95 %7.2f ms\n", parallel.perSecond,
                parallel.medianMs, parallel.p95Ms);
    std::printf("  database alone      : %8.1f q/s    p50 %7.2f ms  p95 %7.2f ms\n", direct.perSecond,
                direct.medianMs, direct.p95Ms);
    std::printf("  p95 ratio server/database (1 in flight): %.2f\n", single.p95Ms / direct.p95Ms);
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    const Env env = loadEnv();
    PgConnection db("host=" + env.pgHost + " port=" + env.pgPort + " user=postgres dbname=tavrin");
    QNetworkAccessManager nam;
    const int requests = qEnvironmentVariableIntValue("BENCH_REQUESTS") > 0
                             ? qEnvironmentVariableIntValue("BENCH_REQUESTS")
                             : 2000;
    const int parallel = 6;

    std::printf("seeding 10,000 and 100,000 cards...\n");
    const Account small = signUp(nam, env);
    const Account large = signUp(nam, env);
    seed(db, small.id, 10000);
    seed(db, large.id, 100000);
    std::printf("measuring...\n");

    auto request = [&env](const QByteArray &pathAndQuery, const QByteArray &token) {
        QNetworkRequest r(QUrl::fromEncoded(env.url + pathAndQuery));
        r.setRawHeader("apikey", env.anonKey);
        r.setRawHeader("Authorization", "Bearer " + token);
        r.setRawHeader("Content-Type", "application/json");
        return r;
    };
    auto randomPage = [] { return QByteArray::number(50 * QRandomGenerator::global()->bounded(200)); };

    const std::function<QNetworkRequest()> pageRequest = [&] {
        return request(QByteArray("/rest/v1/bookmarks?select=") + kListColumns +
                           "&deleted_at=is.null&order=created_at.desc.nullslast&offset=" + randomPage() +
                           "&limit=50",
                       small.token);
    };
    const std::function<QByteArray()> noBody = [] { return QByteArray(); };
    const Stats pageSingle = measureHttp(nam, requests, 1, pageRequest, "GET", noBody);
    const Stats pageServer = measureHttp(nam, requests, parallel, pageRequest, "GET", noBody);
    const QByteArray smallClaims = R"({"role":"authenticated","sub":")" + small.id + "\"}";
    const Stats pageDirect = measureSql(db, requests, smallClaims, [&] {
        return QByteArray("select coalesce(json_agg(r), '[]')::text from (select ") + kListColumns +
               " from public.bookmarks where deleted_at is null order by created_at desc nulls last offset " +
               randomPage() + " limit 50) r";
    });
    report("card list page (50 rows of a 10,000-card account)", pageSingle, pageServer, pageDirect);

    const QByteArrayList words = {"кофе",  "python", "город", "Обзор космос",
                                  "linux", "книги",  "12345", "tag3"};
    auto randomWord = [&words] { return words[QRandomGenerator::global()->bounded(int(words.size()))]; };
    const int searches = qEnvironmentVariableIntValue("BENCH_SEARCHES") > 0
                             ? qEnvironmentVariableIntValue("BENCH_SEARCHES")
                             : 200;
    const std::function<QNetworkRequest()> searchRequest = [&] {
        return request("/rest/v1/rpc/search_bookmarks", large.token);
    };
    const std::function<QByteArray()> searchBody = [&] {
        return QByteArray::fromStdString(Json{{"search_query", randomWord().toStdString()}}.dump());
    };
    const Stats searchSingle = measureHttp(nam, searches, 1, searchRequest, "POST", searchBody);
    const Stats searchServer = measureHttp(nam, searches, parallel, searchRequest, "POST", searchBody);
    const QByteArray largeClaims = R"({"role":"authenticated","sub":")" + large.id + "\"}";
    const Stats searchDirect = measureSql(db, searches, largeClaims, [&] {
        return "select coalesce(json_agg(r), '[]')::text from (select * from public.search_bookmarks('" +
               randomWord() + "') limit 1000) r";
    });
    report("search_bookmarks over a 100,000-card account", searchSingle, searchServer, searchDirect);
    return 0;
}
