/*
 * Runs a local HTTP server that looks up each request's answer in a route table, with one
 * Connection object per accepted socket. A Connection buffers bytes until the blank line that ends
 * the head, parses the method, target and headers, and records the request on the server. It then
 * picks a response: the method's route first, then the path's route, else 404. The answer is
 * written at once, after a delay, in timed pieces, or in chunks refilled as the socket drains. The
 * socket is closed once the planned length is sent unless the response keeps it open.
 */
#include "support/loopback_http_server.h"

#include <QTcpSocket>
#include <QTimer>

namespace tavrin::test {

namespace {

constexpr qint64 streamChunk = 64 * 1024;

// Any status not listed gets the generic phrase, so the status line keeps its three parts.
QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

} // namespace

ScriptedResponse ScriptedResponse::page(QByteArray body, QByteArray contentType) {
    ScriptedResponse response;
    // An empty content type leaves the header out, so a test can send a page with no Content-Type.
    if (!contentType.isEmpty())
        response.headers.append({QByteArrayLiteral("Content-Type"), std::move(contentType)});
    response.body = std::move(body);
    return response;
}

ScriptedResponse ScriptedResponse::redirect(int status, QByteArray location) {
    ScriptedResponse response;
    response.status = status;
    response.headers.append({QByteArrayLiteral("Location"), std::move(location)});
    response.body = QByteArrayLiteral("moved");
    return response;
}

QByteArray RecordedRequest::header(QByteArrayView name) const {
    for (const auto &pair : headers) {
        // Names compare case-insensitively, the first match wins, and a missing header gives an
        // empty array.
        if (pair.first.compare(name, Qt::CaseInsensitive) == 0)
            return pair.second;
    }
    return {};
}

// One client connection: reads the request head, then plays the scripted answer.
class LoopbackHttpServer::Connection : public QObject {
public:
    Connection(LoopbackHttpServer &server, QTcpSocket *socket)
        : QObject(&server)
        , m_server(server)
        , m_socket(socket) {
        // As the socket's parent, this object owns it, and the server owns this object, so both go
        // when the connection is deleted on disconnect or with the server.
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, &Connection::readRequest);
        connect(socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
        // Each drained write calls streamMore, which does nothing unless a streamed body is under
        // way.
        connect(socket, &QTcpSocket::bytesWritten, this, &Connection::streamMore);
    }

private:
    void readRequest() {
        // Bytes arriving after the head are ignored, since each connection answers one request.
        if (m_answered)
            return;
        m_buffer += m_socket->readAll();
        // Until the blank line arrives the head is incomplete, so the bytes stay buffered for the
        // next readyRead.
        const qsizetype end = m_buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        m_answered = true;
        RecordedRequest request;
        // Splitting on LF and then trimming also drops each CR. A first line `GET /a?x=1 HTTP/1.1`
        // gives method GET and target /a?x=1. A header line with no colon, or one starting with a
        // colon, is skipped.
        const QList<QByteArray> lines = m_buffer.left(end).split('\n');
        const QList<QByteArray> requestLine = lines.front().trimmed().split(' ');
        request.method = requestLine.value(0);
        request.target = requestLine.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon > 0)
                request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
        }
        const QByteArray path = request.target.split('?').front();
        m_server.m_requests.append(request);
        const ScriptedResponse notFound{404, {}, QByteArrayLiteral("not found")};
        // For `POST /a?x=1` the key `POST /a` is tried first, then `/a`, then the 404 answer.
        m_response =
            m_server.m_routes.value(request.method + ' ' + path, m_server.m_routes.value(path, notFound));
        m_headOnly = request.method == "HEAD";
        // The timer's context is this connection, so the answer is dropped if the connection is
        // deleted first.
        if (m_response.delay.count() > 0)
            QTimer::singleShot(m_response.delay, this, &Connection::answer);
        else
            answer();
    }

    void answer() {
        if (m_response.closeWithoutAnswer) {
            m_socket->close();
            return;
        }
        // An empty body with a trickle interval has no end: the total becomes 2^40 bytes, a length
        // no test reaches.
        const bool endlessTrickle = m_response.trickleInterval.count() > 0 && m_response.body.isEmpty();
        m_total = m_response.streamedBodySize > 0 ? m_response.streamedBodySize
                  : endlessTrickle                ? qint64(1) << 40
                                                  : m_response.body.size();
        QByteArray head = "HTTP/1.1 " + QByteArray::number(m_response.status) + ' ' +
                          reasonPhrase(m_response.status) + "\r\n";
        if (!m_response.noContentLength) {
            // An announced length other than the bytes sent lets a test see a cut or stalled body.
            // Zero means the real total is announced.
            const qint64 announced = m_response.announcedLength > 0 ? m_response.announcedLength : m_total;
            head += "Content-Length: " + QByteArray::number(announced) + "\r\n";
        }
        head += "Connection: close\r\n";
        for (const auto &[name, value] : m_response.headers)
            head += name + ": " + value + "\r\n";
        m_socket->write(head + "\r\n");
        // HEAD gets the same head, including the length a GET would announce, but no body.
        if (m_headOnly) {
            m_socket->disconnectFromHost();
        } else if (m_response.trickleInterval.count() > 0) {
            // As a child of the connection, the timer stops when the connection is deleted.
            auto *timer = new QTimer(this);
            connect(timer, &QTimer::timeout, this, &Connection::trickle);
            timer->start(m_response.trickleInterval);
        } else if (m_response.streamedBodySize > 0) {
            streamMore();
        } else {
            m_socket->write(m_response.body);
            if (!m_response.keepOpen)
                m_socket->disconnectFromHost();
        }
    }

    void trickle() {
        QByteArray piece = endlessPiece();
        if (!m_response.body.isEmpty()) {
            // A body goes out trickleBytes at a time from m_sent. For example, a 5-byte body at 2
            // bytes goes out as 2, 2, 1, and the last piece closes the connection.
            piece = m_response.body.mid(m_sent, m_response.trickleBytes);
            if (piece.isEmpty())
                return;
        }
        m_sent += piece.size();
        m_socket->write(piece);
        if (m_sent >= m_total)
            m_socket->disconnectFromHost();
    }

    // With no body, each tick sends trickleBytes spaces.
    QByteArray endlessPiece() const { return QByteArray(m_response.trickleBytes, ' '); }

    // Keeps a few chunks in flight, so that a body of any size costs little memory here.
    void streamMore() {
        // Calls from bytesWritten for the head, or for answers that are not streamed, stop here.
        if (m_response.streamedBodySize <= 0 || m_sent >= m_total || !m_answered)
            return;
        // At most four chunks (256 KiB) wait in the socket buffer. The rest is written as
        // bytesWritten reports progress.
        while (m_sent < m_total && m_socket->bytesToWrite() < 4 * streamChunk) {
            QByteArray chunk;
            const qint64 wanted = std::min(streamChunk, m_total - m_sent);
            // The body is repeated, or a single space when there is no body, then cut exactly. For
            // example, a 3-byte body for a 7-byte chunk gives 9 bytes, cut to 7.
            while (chunk.size() < wanted)
                chunk += m_response.body.isEmpty() ? QByteArray(" ") : m_response.body;
            chunk.truncate(wanted);
            m_sent += chunk.size();
            m_socket->write(chunk);
        }
        if (m_sent >= m_total)
            m_socket->disconnectFromHost();
    }

    LoopbackHttpServer &m_server;
    QTcpSocket *m_socket;
    QByteArray m_buffer;
    bool m_answered = false;
    bool m_headOnly = false; // an answer to HEAD carries no body
    ScriptedResponse m_response;
    qint64 m_total = 0;
    qint64 m_sent = 0;
};

LoopbackHttpServer::LoopbackHttpServer(QObject *parent)
    : QObject(parent) {
    connect(&m_server, &QTcpServer::newConnection, this, &LoopbackHttpServer::accept);
    // Port 0 lets the system pick a free port, which port() reads back.
    m_server.listen(QHostAddress::LocalHost, 0);
}

quint16 LoopbackHttpServer::port() const {
    return m_server.serverPort();
}

QUrl LoopbackHttpServer::url(const QString &path) const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path));
}

void LoopbackHttpServer::setRoute(const QByteArray &path, ScriptedResponse response) {
    // A later route for the same path replaces the earlier one.
    m_routes.insert(path, std::move(response));
}

void LoopbackHttpServer::setMethodRoute(const QByteArray &method, const QByteArray &path,
                                        ScriptedResponse response) {
    m_routes.insert(method + ' ' + path, std::move(response));
}

int LoopbackHttpServer::requestCount(QByteArrayView path) const {
    int count = 0;
    for (const RecordedRequest &request : m_requests) {
        // The count goes by path alone, so /a?x=1 and /a?y=2 both count for /a.
        if (request.target.split('?').front() == path)
            ++count;
    }
    return count;
}

void LoopbackHttpServer::accept() {
    // Several connections may be pending on one signal, so all are taken. Each Connection makes
    // this server its parent.
    while (QTcpSocket *socket = m_server.nextPendingConnection())
        new Connection(*this, socket);
}

} // namespace tavrin::test
