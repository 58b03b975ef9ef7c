#include "http/http_server.h"

#include <QHttpServerRequest>
#include <QLoggingCategory>

namespace tavrin::server {

namespace {

Q_LOGGING_CATEGORY(lcHttp, "tavrin.server.http")

QByteArray methodName(QHttpServerRequest::Method method) {
    using M = QHttpServerRequest::Method;
    switch (method) {
    case M::Get:
        return "GET";
    case M::Put:
        return "PUT";
    case M::Delete:
        return "DELETE";
    case M::Post:
        return "POST";
    case M::Head:
        return "HEAD";
    case M::Options:
        return "OPTIONS";
    case M::Patch:
        return "PATCH";
    case M::Connect:
        return "CONNECT";
    case M::Trace:
        return "TRACE";
    default:
        return "UNKNOWN";
    }
}

} // namespace

HttpRequest copyRequest(const QHttpServerRequest &request) {
    HttpRequest out;
    out.method = methodName(request.method());
    const QUrl url = request.url();
    out.path = url.path(QUrl::FullyDecoded);
    out.rawQuery = url.query(QUrl::FullyEncoded).toUtf8();
    out.query = parseQueryString(out.rawQuery);
    for (const auto &[name, value] : request.headers())
        out.headers.emplace_back(name.toLower(), value);
    out.body = request.body();
    out.peer = request.remoteAddress().toString();
    return out;
}

QByteArray serializeReply(const HttpReply &reply, bool withBody, bool closeAfter) {
    QByteArray out =
        "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
    for (const auto &[name, value] : reply.headers) {
        if (name.compare("content-length", Qt::CaseInsensitive) == 0)
            continue;
        // Header values never carry line breaks onto the wire.
        QByteArray clean = value;
        clean.replace('\r', ' ').replace('\n', ' ');
        out += name + ": " + clean + "\r\n";
    }
    if (reply.status != 204 && reply.status >= 200)
        out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    if (closeAfter)
        out += "Connection: close\r\n";
    out += "\r\n";
    if (withBody && reply.status != 204)
        out += reply.body;
    return out;
}

HttpServer::HttpServer(RequestHandler handler, UpgradeCheck upgradeCheck, QObject *parent)
    : QAbstractHttpServer(parent)
    , m_handler(std::move(handler))
    , m_upgradeCheck(std::move(upgradeCheck)) {}

bool HttpServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) {
    HttpRequest copy = copyRequest(request);
    if (copy.header("upgrade").compare("websocket", Qt::CaseInsensitive) == 0) {
        if (const auto refusal = m_upgradeCheck(copy)) {
            socket->write(serializeReply(*refusal, true, true));
            socket->flush();
            return false; // the HTTP layer closes the connection after missingHandler()
        }
        return true;
    }
    const bool closeAfter = copy.header("connection").compare("close", Qt::CaseInsensitive) == 0;
    auto [pipeline, inserted] = m_pipelines.try_emplace(socket);
    if (inserted)
        connect(socket, &QObject::destroyed, this, [this, socket] { m_pipelines.erase(socket); });
    const quint64 sequence = pipeline->second.nextIssued++;
    serve(std::move(copy), QPointer<QTcpSocket>(socket), sequence, closeAfter);
    return true;
}

void HttpServer::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) {
    // Reached only for refused upgrades, which were answered already.
    Q_UNUSED(request);
    Q_UNUSED(socket);
}

QCoro::Task<> HttpServer::serve(HttpRequest request, QPointer<QTcpSocket> socket, quint64 sequence,
                                bool closeAfter) {
    const bool head = request.method == "HEAD";
    if (head)
        request.method = "GET";
    HttpReply reply;
    try {
        reply = co_await m_handler(std::move(request));
    } catch (const std::exception &e) {
        qCWarning(lcHttp) << "request failed:" << e.what();
        reply = jsonReply(500, Json{{"message", "internal server error"}});
    } catch (...) {
        reply = jsonReply(500, Json{{"message", "internal server error"}});
    }
    if (!socket)
        co_return;
    const auto pipeline = m_pipelines.find(socket.data());
    if (pipeline == m_pipelines.end())
        co_return;
    pipeline->second.ready.emplace(sequence,
                                   std::make_pair(serializeReply(reply, !head, closeAfter), closeAfter));
    flush(socket.data());
}

void HttpServer::flush(QTcpSocket *socket) {
    Pipeline &pipeline = m_pipelines[socket];
    while (!pipeline.ready.empty() && pipeline.ready.begin()->first == pipeline.nextWritten) {
        const auto [bytes, closeAfter] = pipeline.ready.begin()->second;
        pipeline.ready.erase(pipeline.ready.begin());
        ++pipeline.nextWritten;
        if (socket->state() != QAbstractSocket::ConnectedState)
            continue;
        socket->write(bytes);
        if (closeAfter)
            socket->disconnectFromHost();
    }
}

} // namespace tavrin::server
