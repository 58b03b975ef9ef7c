#pragma once

#include "http/http_types.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QWebSocketServer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

class QTcpServer;
class QTcpSocket;
class QWebSocket;

namespace tavrin::server {

using RequestHandler = std::function<QCoro::Task<HttpReply>(HttpRequest)>;
// Decides a WebSocket upgrade before the handshake; a reply refuses it.
using UpgradeCheck = std::function<std::optional<HttpReply>(const HttpRequest &)>;
// Looks at a request before its body is read (the request has no body yet): a reply
// refuses it at once, otherwise the answer is the largest body the request may carry.
using HeadCheck = std::function<std::variant<HttpReply, qint64>(const HttpRequest &)>;
// The folder a request's body is written to as it arrives, for requests whose bodies may be
// large files; empty to keep the body in memory (under the shared budget).
using SpoolFolder = std::function<QString(const HttpRequest &)>;

// What one client may take of the server.
struct HttpLimits {
    qsizetype maxHeaderBytes = 32 * 1024;
    int maxHeaderCount = 100;
    // Time for a started request head to arrive completely.
    std::chrono::milliseconds headerTimeout{10000};
    // Time a connection may stay silent: between requests, or while a body is due.
    std::chrono::milliseconds idleTimeout{60000};
    int maxConnectionsPerAddress = 256;
    int maxConnections = 4096;
    // Request bodies all connections together may hold in memory; a request whose body
    // would go beyond it is refused (503) before its body is read. Spooled bodies are on disk
    // and take none of it.
    qint64 bodyBudget = 256 * 1024 * 1024;
    // Slowest a body may arrive on average, after a grace of headerTimeout: a client cannot
    // hold a connection for ever by dripping its body.
    qint64 minBodyRate = 1024; // bytes per second
};

// The HTTP/1.1 front. It reads each request under the limits above, checks its head
// before taking its body, answers requests of one connection in order, and hands
// accepted WebSocket upgrades on (newWebSocketConnection). A client that goes away while
// its request runs cancels that request's database work.
class HttpServer : public QObject {
    Q_OBJECT
public:
    struct Handlers {
        RequestHandler handle;
        UpgradeCheck checkUpgrade;
        HeadCheck checkHead;
        SpoolFolder spoolFolder; // optional
    };

    HttpServer(Handlers handlers, HttpLimits limits, QObject *parent = nullptr);
    ~HttpServer() override;

    void bind(QTcpServer *server);
    bool hasPendingWebSocketConnections() const;
    std::unique_ptr<QWebSocket> nextPendingWebSocketConnection();

signals:
    void newWebSocketConnection();

public:
    // What all connections hold together. Shared with the connections' slots, which may go
    // after the server is gone (WebSockets live on in the realtime hub).
    struct Counts {
        // Open connections, in all and per client address.
        QHash<QString, int> perAddress;
        int open = 0;
        // Bytes of request bodies being read or answered.
        qint64 bodyBytes = 0;
    };

private:
    void accept(QTcpSocket *socket);

    Handlers m_handlers;
    HttpLimits m_limits;
    std::shared_ptr<Counts> m_counts;
    QWebSocketServer m_webSockets;
};

HttpRequest copyRequestHead(const QByteArray &method, const QByteArray &target);
QByteArray serializeReply(const HttpReply &reply, bool withBody, bool closeAfter, bool keepAlive = false);

} // namespace tavrin::server
