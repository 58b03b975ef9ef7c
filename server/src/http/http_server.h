#pragma once

#include "http/http_types.h"

#include <QAbstractHttpServer>
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QTcpSocket>
#include <functional>
#include <map>

namespace tavrin::server {

using RequestHandler = std::function<QCoro::Task<HttpReply>(HttpRequest)>;
// Decides a WebSocket upgrade before the handshake; a reply refuses it.
using UpgradeCheck = std::function<std::optional<HttpReply>(const HttpRequest &)>;

// The HTTP front: copies each request into a value, hands it to the handler coroutine and
// writes the answer when it is ready (if the client is still there). Upgrades accepted by
// the check go on to the WebSocket side (newWebSocketConnection).
class HttpServer : public QAbstractHttpServer {
    Q_OBJECT
public:
    HttpServer(RequestHandler handler, UpgradeCheck upgradeCheck, QObject *parent = nullptr);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    // Answers leave in the order the requests came, even when a later one finishes first
    // (a client may send several requests on one connection without waiting).
    struct Pipeline {
        quint64 nextIssued = 0;
        quint64 nextWritten = 0;
        std::map<quint64, std::pair<QByteArray, bool>> ready; // sequence -> (bytes, close after)
    };

    QCoro::Task<> serve(HttpRequest request, QPointer<QTcpSocket> socket, quint64 sequence, bool closeAfter);
    void flush(QTcpSocket *socket);

    std::map<QTcpSocket *, Pipeline> m_pipelines;
    RequestHandler m_handler;
    UpgradeCheck m_upgradeCheck;
};

HttpRequest copyRequest(const QHttpServerRequest &request);
QByteArray serializeReply(const HttpReply &reply, bool withBody, bool closeAfter);

} // namespace tavrin::server
