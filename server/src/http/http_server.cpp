/*
 * Accepts TCP connections under a per-address cap and a total cap, gives each accepted socket an
 * HttpConnection, and passes upgraded sockets to a QWebSocketServer. It also holds two free
 * helpers: one turns a request target into an HttpRequest, the other turns a reply into wire
 * bytes. The shared Counts are raised and lowered by a ConnectionSlot that is a child of each
 * socket, so counting follows the socket's life rather than the connection's or the server's. bind
 * must be given a QTcpServer before any connection is served.
 */
#include "http/http_server.h"

#include "http/http_connection.h"

#include <QHash>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <QWebSocket>

namespace tavrin::server {

// Splits the target at the first '?', cuts any fragment off the query, and lets QUrl normalise
// both parts. The path comes back fully decoded and the query fully encoded, and the query items
// are parsed from that encoded form. Example: "/a%20b?x=1#f" gives path "/a b" and rawQuery "x=1".
HttpRequest copyRequestHead(const QByteArray &method, const QByteArray &target) {
    HttpRequest out;
    out.method = method;
    const qsizetype question = target.indexOf('?');
    const QByteArray rawPath = question < 0 ? target : target.left(question);
    QByteArray rawQuery = question < 0 ? QByteArray() : target.mid(question + 1);
    if (const qsizetype hash = rawQuery.indexOf('#'); hash >= 0)
        rawQuery.truncate(hash);
    QUrl url;
    url.setPath(QString::fromUtf8(rawPath), QUrl::TolerantMode);
    url.setQuery(QString::fromUtf8(rawQuery));
    out.path = url.path(QUrl::FullyDecoded);
    out.rawQuery = url.query(QUrl::FullyEncoded).toUtf8();
    out.query = parseQueryString(out.rawQuery);
    return out;
}

QByteArray serializeReply(const HttpReply &reply, bool withBody, bool closeAfter, bool keepAlive) {
    QByteArray out =
        "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
    for (const auto &[name, value] : reply.headers) {
        // A Content-Length set by the handler is dropped and written afresh below, so the header
        // always matches the body actually sent.
        if (name.compare("content-length", Qt::CaseInsensitive) == 0)
            continue;
        // Header values never carry line breaks onto the wire.
        QByteArray clean = value;
        clean.replace('\r', ' ').replace('\n', ' ');
        out += name + ": " + clean + "\r\n";
    }
    // Statuses below 200 and 204 get no Content-Length. A streamed reply announces bodyStreamSize,
    // and a HEAD answer (withBody false) still announces the full size.
    if (reply.status != 204 && reply.status >= 200)
        out += "Content-Length: " +
               QByteArray::number(reply.bodyStream ? reply.bodyStreamSize : reply.body.size()) + "\r\n";
    // closeAfter wins over keepAlive; keep-alive is only written when asked for.
    if (closeAfter)
        out += "Connection: close\r\n";
    else if (keepAlive)
        out += "Connection: keep-alive\r\n";
    out += "\r\n";
    // A streamed body is never inlined here: only the head is returned, and the caller sends the
    // stream.
    if (withBody && reply.status != 204 && !reply.bodyStream)
        out += reply.body;
    return out;
}

namespace {

// One connection's place in the counts, held for as long as its socket lives.
class ConnectionSlot : public QObject {
public:
    // The socket is the QObject parent, so Qt deletes this slot, and gives its place back, when
    // the socket is deleted.
    ConnectionSlot(std::shared_ptr<HttpServer::Counts> counts, QString address, QObject *socket)
        : QObject(socket)
        , m_counts(std::move(counts))
        , m_address(std::move(address)) {
        ++m_counts->perAddress[m_address];
        ++m_counts->open;
    }
    ~ConnectionSlot() override {
        --m_counts->open;
        // The address is removed once its count reaches zero, so the hash keeps no entry for peers
        // that have gone.
        if (--m_counts->perAddress[m_address] <= 0)
            m_counts->perAddress.remove(m_address);
    }

private:
    std::shared_ptr<HttpServer::Counts> m_counts;
    QString m_address;
};

} // namespace

HttpServer::HttpServer(Handlers handlers, HttpLimits limits, QObject *parent)
    : QObject(parent)
    , m_handlers(std::move(handlers))
    , m_limits(limits)
    , m_counts(std::make_shared<Counts>())
    , m_webSockets(QStringLiteral("tavrin-server"), QWebSocketServer::NonSecureMode) {
    m_webSockets.setHandshakeTimeout(m_limits.headerTimeout);
    connect(&m_webSockets, &QWebSocketServer::newConnection, this, &HttpServer::newWebSocketConnection);
}

HttpServer::~HttpServer() = default;

void HttpServer::bind(QTcpServer *server) {
    // One newConnection signal may stand for several sockets, so all pending ones are taken.
    connect(server, &QTcpServer::newConnection, this, [this, server] {
        while (server->hasPendingConnections())
            accept(server->nextPendingConnection());
    });
}

bool HttpServer::hasPendingWebSocketConnections() const {
    return m_webSockets.hasPendingConnections();
}

std::unique_ptr<QWebSocket> HttpServer::nextPendingWebSocketConnection() {
    return std::unique_ptr<QWebSocket>(m_webSockets.nextPendingConnection());
}

void HttpServer::accept(QTcpSocket *socket) {
    if (!socket)
        return;
    const QString address = socket->peerAddress().toString();
    Counts &counts = *m_counts;
    // The checks use >=: with maxConnectionsPerAddress 256, the 257th open socket from one address
    // is refused.
    if (counts.perAddress.value(address) >= m_limits.maxConnectionsPerAddress ||
        counts.open >= m_limits.maxConnections) {
        // The refusal is written straight to the socket with Connection: close, and the socket
        // deletes itself once the peer disconnects.
        socket->write(serializeReply(jsonReply(503, Json{{"message", "Too many connections"}}), true, true));
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        socket->disconnectFromHost();
        return;
    }
    // The slot is a child of the socket: it goes with the socket, whoever owns the socket by
    // then (the WebSocket side takes it over and drops its signal connections).
    new ConnectionSlot(m_counts, address, socket);
    auto *connection = new HttpConnection(socket, m_handlers, m_limits, m_counts, this);
    connect(connection, &HttpConnection::upgraded, this, [this](QTcpSocket *upgrading) {
        // The WebSocket server takes over the socket.
        m_webSockets.handleConnection(upgrading);
        // The handshake is already buffered; let the WebSocket side read it.
        emit upgrading->readyRead();
    });
}

} // namespace tavrin::server
