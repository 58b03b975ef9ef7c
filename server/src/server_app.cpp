/*
 * Builds the server from its configuration and routes each HTTP request to the REST, auth, storage
 * or functions service by path prefix. start must complete before any request is served: it loads
 * the database catalogue with retries, opens the TCP listener and fills in derived URLs. It then
 * creates the services, the realtime hub fed by a database listener, and the HTTP server. The HTTP
 * server calls checkHead once a request's headers arrive, spoolFolder to decide where its body
 * goes, and dispatch once the body is complete.
 */
#include "server_app.h"

#include <QCoro/QCoroTimer>
#include <QDateTime>
#include <QTcpServer>

namespace tavrin::server {

namespace {

// Reads prepared once per connection and shape (table, columns, filters, order, page) and
// then only bound and run; a client's few list shapes fit many times over.
constexpr size_t kKeptStatements = 64;

} // namespace

// Both pools open the same database. The main pool keeps up to kKeptStatements prepared statements
// per connection, and the auth pool has its own size with no statement count given. The gateway's
// clock is whole seconds since the epoch.
ServerApp::ServerApp(ServerConfig config, QObject *parent)
    : QObject(parent)
    , m_config(std::move(config))
    , m_gateway(m_config, [] { return QDateTime::currentSecsSinceEpoch(); })
    , m_pool(std::make_unique<PgPool>(m_config.database.toUtf8(), m_config.poolSize, kKeptStatements))
    , m_authPool(std::make_unique<PgPool>(m_config.database.toUtf8(), m_config.authPoolSize)) {}

// Only these three are held by raw pointers. The smart-pointer members are destroyed after this
// body in reverse declaration order, so the services go before the pools they use.
ServerApp::~ServerApp() {
    // The HTTP front and the hub go first; then the pool finishes running jobs.
    delete m_http;
    delete m_realtime;
    delete m_listener;
}

// Resolves to an empty string on success or to a message saying why the server could not start.
QCoro::Task<QString> ServerApp::start() {
    std::shared_ptr<const Catalog> catalog;
    QString lastError;
    // Up to 30 attempts half a second apart, about 15 seconds plus each attempt's own time, give a
    // database that is still starting time to come up; the last error is kept for the failure
    // message.
    for (int attempt = 0; attempt < 30 && !catalog; ++attempt) {
        std::function<std::shared_ptr<const Catalog>(PgConnection &)> job = [](PgConnection &c) {
            return Catalog::load(c);
        };
        const auto result = co_await m_pool->run<std::shared_ptr<const Catalog>>(std::move(job));
        if (result.value) {
            catalog = *result.value;
            break;
        }
        lastError = QString::fromUtf8(result.error ? result.error->message : QByteArray());
        // Awaiting a single-shot timer suspends only this coroutine, and the event loop keeps
        // running.
        QTimer delay;
        delay.setSingleShot(true);
        delay.start(500);
        co_await delay;
    }
    if (!catalog)
        co_return QStringLiteral("cannot read the database catalogue: ") + lastError;
    // The catalogue is stored before any service is made, so every service sees it from the start.
    m_catalog.set(catalog);

    // The listener is parented to this object; if listen fails it is deleted at once, and nothing
    // after it has been created yet.
    auto *tcp = new QTcpServer(this);
    if (!tcp->listen(m_config.listenAddress, m_config.port)) {
        const QString error = tcp->errorString();
        delete tcp;
        co_return QStringLiteral("cannot listen on %1:%2: %3")
            .arg(m_config.listenAddress.toString())
            .arg(m_config.port)
            .arg(error);
    }
    // Reading back the bound port gives the real number when port 0 let the system choose one.
    m_port = tcp->serverPort();
    if (m_config.publicUrl.isEmpty())
        m_config.publicUrl =
            QStringLiteral("http://%1:%2").arg(m_config.listenAddress.toString()).arg(m_port);
    while (m_config.publicUrl.endsWith(QLatin1Char('/')))
        m_config.publicUrl.chop(1);
    if (m_config.siteUrl.isEmpty())
        m_config.siteUrl = m_config.publicUrl;
    if (m_config.publicSiteBase.isEmpty())
        m_config.publicSiteBase = m_config.siteUrl;
    while (m_config.publicSiteBase.endsWith(QLatin1Char('/')))
        m_config.publicSiteBase.chop(1);

    m_rest = std::make_unique<RestService>(m_config, m_gateway, *m_pool, m_catalog);
    m_auth = std::make_unique<AuthService>(m_config, m_gateway, *m_authPool, m_catalog);
    m_storage = std::make_unique<StorageService>(m_config, m_gateway, *m_pool);
    m_sendInvite = std::make_unique<SendInviteFunction>(m_config, m_gateway, *m_authPool);
    m_realtime = new RealtimeHub(m_gateway, *m_pool, m_catalog);
    // The listener takes notifications on the "realtime_changes" channel and passes each one to
    // the hub.
    m_listener = new PgListener(m_config.database.toUtf8(), "realtime_changes");
    QObject::connect(m_listener, &PgListener::notification, m_realtime, &RealtimeHub::onChange);
    m_listener->start();

    HttpServer::Handlers handlers;
    handlers.handle = [this](HttpRequest request) { return dispatch(std::move(request)); };
    handlers.checkUpgrade = [this](const HttpRequest &request) { return m_realtime->checkUpgrade(request); };
    handlers.checkHead = [this](const HttpRequest &request) { return checkHead(request); };
    // Only storage requests that the storage service names as uploads get a spool folder; every
    // other request gets an empty string.
    handlers.spoolFolder = [this](const HttpRequest &request) {
        const QLatin1String prefix("/storage/v1/");
        return request.path.startsWith(prefix)
                   ? m_storage->spoolFolder(request, request.path.mid(prefix.size()))
                   : QString();
    };
    HttpLimits limits;
    limits.headerTimeout = m_config.headerTimeout;
    limits.idleTimeout = m_config.idleTimeout;
    limits.maxConnectionsPerAddress = m_config.maxConnectionsPerAddress;
    limits.maxConnections = m_config.maxConnections;
    limits.bodyBudget = m_config.bodyMemoryBudget;
    limits.minBodyRate = m_config.minBodyRate;
    m_http = new HttpServer(std::move(handlers), limits);
    // One signal may stand for several connections, so the loop drains every pending socket.
    QObject::connect(m_http, &HttpServer::newWebSocketConnection, m_realtime, [this] {
        while (m_http->hasPendingWebSocketConnections())
            m_realtime->attach(m_http->nextPendingWebSocketConnection());
    });
    m_http->bind(tcp);
    co_return QString();
}

// Decides from the headers alone, before any body is read: the result is either a refusal reply or
// the largest body in bytes this request may send.
std::variant<HttpReply, qint64> ServerApp::checkHead(const HttpRequest &request) const {
    const QString &path = request.path;
    // Matches the prefix itself or a path below it, but not a longer name such as /storage/v1x.
    auto under = [&path](QLatin1String prefix) {
        return path == prefix || path.startsWith(prefix + QLatin1Char('/'));
    };
    // Storage bodies are files (a form adds its envelope); storage has no key check, as
    // signed and public links carry none. A caller whose token fails is refused before its
    // body is taken.
    if (under(QLatin1String("/storage/v1"))) {
        if (request.method != "GET" && request.method != "HEAD")
            if (auto refusal = m_storage->checkCaller(request))
                return *refusal;
        return m_config.storageSizeLimit + 1024 * 1024;
    }
    // E-mail links are opened by a browser without any key.
    const bool keyless = path == QLatin1String("/auth/v1/verify") && request.method == "GET";
    if (!keyless && (under(QLatin1String("/rest/v1")) || under(QLatin1String("/auth/v1")) ||
                     under(QLatin1String("/functions/v1")))) {
        if (auto refusal = m_gateway.checkApiKey(request))
            return *refusal;
    }
    return m_config.maxBodyBytes;
}

QCoro::Task<HttpReply> ServerApp::dispatch(HttpRequest request) {
    const QString path = request.path;
    auto after = [&path](QLatin1String prefix) -> std::optional<QString> {
        if (path == prefix)
            return QString();
        if (path.startsWith(prefix + QLatin1Char('/')))
            return path.mid(prefix.size() + 1);
        return std::nullopt;
    };
    if (const auto sub = after(QLatin1String("/rest/v1")))
        co_return co_await m_rest->handle(std::move(request), *sub);
    if (const auto sub = after(QLatin1String("/auth/v1")))
        co_return co_await m_auth->handle(std::move(request), *sub);
    if (const auto sub = after(QLatin1String("/storage/v1")))
        co_return co_await m_storage->handle(std::move(request), *sub);
    // send-invite is the only function routed; any other name gets a 404 in the functions' own
    // error shape.
    if (const auto sub = after(QLatin1String("/functions/v1"))) {
        if (*sub == QLatin1String("send-invite"))
            co_return co_await m_sendInvite->handle(std::move(request));
        co_return jsonReply(404,
                            Json{{"code", "NOT_FOUND"}, {"message", "Requested function was not found"}});
    }
    co_return jsonReply(404, Json{{"message", "no Route matched with those values"}});
}

} // namespace tavrin::server
