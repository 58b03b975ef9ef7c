/*
 * Serves one client socket as an HTTP/1.0 or 1.1 connection in states Head, Body, Handling,
 * Sending and Draining. It parses and validates the head, then frames the body by length or
 * chunks, in memory or spooled to a file. The request goes to the handler coroutine, and the reply
 * is written either at once or streamed in pieces held back by the output backlog. In-memory
 * bodies reserve bytes from a budget shared through Counts by every connection. waitForHead()
 * resets all per-request state before each request on a kept-alive connection. A refusal writes an
 * error, switches to Draining, and lets the drain timer cut the client. A WebSocket upgrade hands
 * the socket over and deletes this object.
 */
#include "http/http_connection.h"

#include <QLoggingCategory>

namespace tavrin::server {

namespace {

Q_LOGGING_CATEGORY(lcHttp, "tavrin.server.http")

// How long a refused client may go on sending before the connection is cut.
constexpr std::chrono::milliseconds kDrainTime{1000};
// Longest chunk-size line accepted, excluding its CRLF.
constexpr qsizetype kChunkLineLimit = 1024;
// Unsent output past which a connection's next request waits, and the piece of a streamed
// body written at a time: what one client can make the server hold for it stays this small.
constexpr qint64 kOutputBacklog = 256 * 1024;
constexpr qint64 kStreamPiece = 64 * 1024;

// Accepts only RFC token characters. It is used for the method and for header names.
bool isToken(const QByteArray &text) {
    if (text.isEmpty())
        return false;
    for (const char c : text) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
        if (!ok)
            return false;
    }
    return true;
}

// Matches one item of a comma-separated header case-insensitively, so "keep-alive, Close" contains
// "close".
bool hasToken(const QByteArray &list, const QByteArray &token) {
    for (const QByteArray &item : list.split(','))
        if (item.trimmed().compare(token, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

HttpConnection::HttpConnection(QTcpSocket *socket, const HttpServer::Handlers &handlers,
                               const HttpLimits &limits, std::shared_ptr<HttpServer::Counts> counts,
                               QObject *parent)
    : QObject(parent)
    , m_socket(socket)
    , m_handlers(handlers)
    , m_limits(limits)
    , m_counts(std::move(counts)) {
    // The socket becomes a child, so it is destroyed with the connection. Its disconnect in turn
    // schedules deletion of the connection.
    socket->setParent(this);
    // Bounds what a client can park in memory while its request is being answered.
    socket->setReadBufferSize(qMax<qint64>(256 * 1024, 2 * limits.maxHeaderBytes));
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &HttpConnection::onTimeout);
    connect(socket, &QTcpSocket::readyRead, this, &HttpConnection::onReadyRead);
    connect(socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
    // While sending, each flush refreshes the idle timer and writes the next pieces. In Head
    // state, a request held back by the backlog resumes once output falls back under the limit.
    connect(socket, &QTcpSocket::bytesWritten, this, [this] {
        if (m_state == State::Sending) {
            m_timer.start(m_limits.idleTimeout);
            pumpStream();
        } else if (m_state == State::Head && m_socket && m_socket->bytesAvailable() > 0 &&
                   !outputBacklogged()) {
            onReadyRead();
        }
    });
    waitForHead();
    // Bytes that arrived before readyRead was connected raise no new signal, so they are read now.
    if (socket->bytesAvailable() > 0)
        onReadyRead();
}

HttpConnection::~HttpConnection() {
    releaseBody();
}

bool HttpConnection::outputBacklogged() const {
    return m_socket && m_socket->bytesToWrite() > kOutputBacklog;
}

// The budget is shared across connections. m_reservedBody keeps this connection's share, so
// releaseBody() returns exactly what was taken. With a 10 MB budget, 9.5 MB held elsewhere and 1
// MB asked, this returns false.
bool HttpConnection::reserveBody(qint64 bytes) {
    if (m_counts->bodyBytes + bytes > m_limits.bodyBudget)
        return false;
    m_counts->bodyBytes += bytes;
    m_reservedBody += bytes;
    return true;
}

void HttpConnection::releaseBody() {
    m_counts->bodyBytes -= m_reservedBody;
    m_reservedBody = 0;
}

void HttpConnection::waitForHead() {
    // The previous request's reservation is returned before the next request can reserve.
    releaseBody();
    m_state = State::Head;
    m_headStarted = false;
    m_request = HttpRequest{};
    m_spool.reset();
    m_bodyTaken = 0;
    m_framing = Framing::None;
    m_remaining = 0;
    m_chunkLeft = -1;
    m_inTrailers = false;
    m_timer.start(m_limits.idleTimeout);
}

void HttpConnection::onReadyRead() {
    // A socket already closed (refused, aborted or gone) has nothing more to read.
    if (!m_socket || !m_socket->isOpen())
        return;
    if (m_state == State::Draining) {
        m_socket->readAll();
        return;
    }
    // The loop serves pipelined requests back to back. It stops when more data is needed or the
    // request has gone to the handler.
    while (true) {
        if (m_state == State::Head) {
            // A backlog stops the next pipelined head from being read until the bytesWritten
            // handler resumes it.
            if (outputBacklogged() || !readHead())
                return;
        } else if (m_state == State::Body) {
            if (!readBody())
                return;
        } else {
            return;
        }
    }
}

bool HttpConnection::readHead() {
    // Empty lines before a request line are tolerated.
    while (m_socket->bytesAvailable() >= 2 && m_socket->peek(2) == "\r\n")
        m_socket->read(2);
    // The peek reaches 4 bytes past the limit, so a head whose terminator starts exactly at the
    // limit is still found. The read buffer of at least twice the header limit is what lets these
    // bytes sit unread.
    const QByteArray peeked = m_socket->peek(m_limits.maxHeaderBytes + 4);
    if (peeked.isEmpty())
        return false;
    // The stricter header timeout runs from the first byte of a head, not from the idle wait.
    if (!m_headStarted) {
        m_headStarted = true;
        m_timer.start(m_limits.headerTimeout);
    }
    const qsizetype end = peeked.indexOf("\r\n\r\n");
    // Without a terminator and within the limit, the code waits for more bytes. A terminator
    // beyond the limit, or more bytes than the limit with none, gets 431.
    if (end < 0 || end > m_limits.maxHeaderBytes) {
        if (end >= 0 || peeked.size() > m_limits.maxHeaderBytes)
            refuse(431, "Request header fields too large");
        return false;
    }
    const QList<QByteArray> lines = peeked.left(end).split('\n');
    auto clean = [](QByteArray line) {
        if (line.endsWith('\r'))
            line.chop(1);
        return line;
    };
    const QList<QByteArray> requestLine = clean(lines.front()).split(' ');
    if (requestLine.size() != 3 || !isToken(requestLine[0]) || !requestLine[1].startsWith('/') ||
        (requestLine[2] != "HTTP/1.1" && requestLine[2] != "HTTP/1.0")) {
        m_socket->read(end + 4);
        refuse(400, "Bad request");
        return false;
    }
    // The first line is the request line, so the remaining lines are the header fields.
    if (lines.size() - 1 > m_limits.maxHeaderCount) {
        m_socket->read(end + 4);
        refuse(431, "Request header fields too large");
        return false;
    }
    m_request = copyRequestHead(requestLine[0].toUpper(), requestLine[1]);
    m_request.peer = m_socket->peerAddress().toString();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = clean(lines[i]);
        const qsizetype colon = line.indexOf(':');
        // Folded continuation lines, names with spaces and bare CRs are refused, as RFC 9112 asks.
        if (colon <= 0 || !isToken(line.left(colon)) || line.contains('\0') || line.contains('\r')) {
            m_socket->read(end + 4);
            refuse(400, "Bad request");
            return false;
        }
        // Names are stored lowercased, and every lookup in this file passes a lowercase name.
        m_request.headers.emplace_back(line.left(colon).toLower(), line.mid(colon + 1).trimmed());
    }

    if (m_request.method == "GET" &&
        m_request.header("upgrade").compare("websocket", Qt::CaseInsensitive) == 0) {
        if (const auto refusal = m_handlers.checkUpgrade(m_request)) {
            m_socket->read(end + 4);
            refuse(*refusal);
            return false;
        }
        // The handshake stays in the socket's buffer for the WebSocket side to read.
        m_timer.stop();
        QTcpSocket *socket = m_socket;
        disconnect(socket, nullptr, this, nullptr);
        socket->setParent(nullptr);
        socket->setReadBufferSize(0);
        // Clearing m_socket makes onReadyRead and onTimeout do nothing for the moment before
        // deletion.
        m_socket = nullptr;
        emit upgraded(socket);
        deleteLater();
        return false;
    }
    // The head is consumed only now, after the upgrade path has left it in place.
    m_socket->read(end + 4);

    const bool http10 = requestLine[2] == "HTTP/1.0";
    const QByteArray connection = m_request.joinedHeader("connection");
    // "Connection: close" always closes. HTTP/1.0 closes unless it asks for keep-alive.
    m_closeAfter = hasToken(connection, "close") || (http10 && !hasToken(connection, "keep-alive"));
    m_isHead = m_request.method == "HEAD";

    // An HTTP/1.0 client that kept the connection gets the keep-alive header echoed in the reply.
    m_keepAliveHeader = http10 && !m_closeAfter;
    const QByteArray coding = m_request.joinedHeader("transfer-encoding").trimmed();
    if (!coding.isEmpty()) {
        // HTTP/1.0 has no transfer codings: such a message cannot be framed safely.
        if (http10 || coding.compare("chunked", Qt::CaseInsensitive) != 0 ||
            m_request.hasHeader("content-length")) {
            refuse(400, "Bad request");
            return false;
        }
        m_framing = Framing::Chunked;
    } else if (m_request.hasHeader("content-length")) {
        // Every copy must name the same plain decimal length.
        qint64 length = -1;
        // "5, 5" gives 5, while "5, 6", "+5" or "0x5" are refused. At most 18 digits always fits
        // in qint64.
        for (const QByteArray &value : m_request.joinedHeader("content-length").split(',')) {
            const QByteArray digits = value.trimmed();
            bool ok = digits.size() <= 18 && !digits.isEmpty();
            for (const char c : digits)
                ok = ok && c >= '0' && c <= '9';
            const qint64 parsed = ok ? digits.toLongLong() : -1;
            if (!ok || (length >= 0 && parsed != length)) {
                refuse(400, "Bad request");
                return false;
            }
            length = parsed;
        }
        m_remaining = length;
        // A length of 0 is treated as no body.
        m_framing = length > 0 ? Framing::Length : Framing::None;
    }

    // The handler answers either with a refusal or with the largest body it accepts for this
    // request.
    const auto verdict = m_handlers.checkHead(m_request);
    if (const auto *refusal = std::get_if<HttpReply>(&verdict)) {
        refuse(*refusal);
        return false;
    }
    m_maxBody = std::get<qint64>(verdict);
    // A declared length is checked before any body byte is read. Chunked bodies are checked per
    // chunk instead.
    if (m_framing == Framing::Length && m_remaining > m_maxBody) {
        refuse(413, "Request entity too large");
        return false;
    }
    // A spooled body goes to a file and never draws on the shared memory budget.
    if (m_framing != Framing::None && m_handlers.spoolFolder) {
        if (const QString folder = m_handlers.spoolFolder(m_request); !folder.isEmpty()) {
            m_spool = SpooledBody::create(folder);
            if (!m_spool) {
                qCWarning(lcHttp) << "cannot make a file for a request body in" << folder;
                refuse(500, "Cannot take the request body");
                return false;
            }
        }
    }
    // The whole declared length is reserved up front, so the request is refused before it uses
    // memory the budget lacks.
    if (m_framing == Framing::Length && !m_spool && !reserveBody(m_remaining)) {
        refuseBusy();
        return false;
    }
    if (m_framing == Framing::None) {
        dispatch();
        return false;
    }
    // "100 Continue" is sent only after every check has passed, so a refused client is never
    // invited to send.
    if (m_request.header("expect").compare("100-continue", Qt::CaseInsensitive) == 0)
        m_socket->write("HTTP/1.1 100 Continue\r\n\r\n");
    if (m_framing == Framing::Length && !m_spool)
        m_request.body.reserve(qMin<qint64>(m_remaining, 1024 * 1024));
    m_bodyClock.start();
    m_state = State::Body;
    m_timer.start(m_limits.idleTimeout);
    return true;
}

bool HttpConnection::readBody() {
    if (m_framing == Framing::Chunked)
        return readChunked();
    // At most the remaining length is read. Further bytes belong to the next pipelined request.
    const QByteArray part = m_socket->read(m_remaining);
    if (!part.isEmpty()) {
        if (!takeBody(part))
            return false;
        m_remaining -= part.size();
        // The rate is enforced only while bytes remain, so a body that has completed is not
        // refused for slowness.
        if (m_remaining > 0 && !bodyArrived())
            return false;
        m_timer.start(m_limits.idleTimeout);
    }
    if (m_remaining > 0)
        return false;
    // Returning true lets the loop run again, and the Handling state then stops it.
    dispatch();
    return true;
}

// m_chunkLeft is -1 while a size line is due. A value above 2 means data and its CRLF remain, and
// 2 means only the CRLF. It returns true only once the whole body has been dispatched.
bool HttpConnection::readChunked() {
    bool progressed = false;
    while (true) {
        if (m_chunkLeft < 0) {
            if (!m_socket->canReadLine()) {
                // No full line yet, but more buffered than a size line may hold, means the line is
                // too long.
                if (m_socket->bytesAvailable() > kChunkLineLimit) {
                    refuse(400, "Bad request");
                    return false;
                }
                break;
            }
            QByteArray line = m_socket->readLine(kChunkLineLimit + 2);
            progressed = true;
            // A line that outgrew the read limit, or ends in a bare LF, lacks CRLF and is refused.
            if (!line.endsWith("\r\n")) {
                refuse(400, "Bad request");
                return false;
            }
            line.chop(2);
            // Trailer lines are read and dropped until the empty line that ends the message.
            if (m_inTrailers) {
                if (line.isEmpty()) {
                    dispatch();
                    return true;
                }
                continue;
            }
            // Hex digits only: no sign, prefix or leading space (white space may only come
            // before an extension).
            const qsizetype extension = line.indexOf(';');
            QByteArray sizeText = extension < 0 ? line : line.left(extension);
            // Blanks are trimmed only before an extension. "1a ;x=y" gives 0x1a = 26, while "1a "
            // alone is refused.
            while (extension >= 0 && (sizeText.endsWith(' ') || sizeText.endsWith('\t')))
                sizeText.chop(1);
            // At most 15 hex digits keeps the size below 2^60, within qint64.
            bool ok = !sizeText.isEmpty() && sizeText.size() <= 15;
            for (const char c : sizeText)
                ok = ok && ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'));
            const qint64 size = ok ? sizeText.toLongLong(&ok, 16) : -1;
            if (!ok || size < 0) {
                refuse(400, "Bad request");
                return false;
            }
            // The running total is checked against the handler's limit before the chunk's data
            // arrives. With a limit of 1000 and 900 taken, a 200-byte chunk gets 413.
            if (m_bodyTaken + size > m_maxBody) {
                refuse(413, "Request entity too large");
                return false;
            }
            if (!m_spool && !reserveBody(size)) {
                refuseBusy();
                return false;
            }
            if (size == 0)
                m_inTrailers = true;
            else
                m_chunkLeft = size + 2; // the data and its closing CRLF
            continue;
        }
        // Only the data is read here. Its CRLF is checked separately below.
        if (m_chunkLeft > 2) {
            const QByteArray part = m_socket->read(m_chunkLeft - 2);
            if (part.isEmpty())
                break;
            progressed = true;
            if (!takeBody(part))
                return false;
            m_chunkLeft -= part.size();
            continue;
        }
        if (m_socket->bytesAvailable() < 2)
            break;
        progressed = true;
        if (m_socket->read(2) != "\r\n") {
            refuse(400, "Bad request");
            return false;
        }
        m_chunkLeft = -1;
    }
    // The rate check and the idle timer refresh happen only when this call consumed something.
    if (progressed) {
        if (!bodyArrived())
            return false;
        m_timer.start(m_limits.idleTimeout);
    }
    return false;
}

// m_bodyTaken counts every byte, whether it was kept in memory or spooled.
bool HttpConnection::takeBody(const QByteArray &part) {
    m_bodyTaken += part.size();
    if (!m_spool) {
        m_request.body += part;
        return true;
    }
    if (m_spool->append(part))
        return true;
    qCWarning(lcHttp) << "cannot write a request body to" << m_spool->path();
    refuse(500, "Cannot take the request body");
    return false;
}

bool HttpConnection::bodyArrived() {
    const qint64 grace = std::chrono::milliseconds(m_limits.headerTimeout).count();
    // The allowed time is the header timeout plus the time the bytes taken would need at the
    // minimum rate. With 10 s, 1000 B/s and 50000 bytes, the limit is 60000 ms, so at 70 s the
    // request gets 408.
    const qint64 allowed = grace + m_bodyTaken * 1000 / qMax<qint64>(1, m_limits.minBodyRate);
    if (m_bodyClock.elapsed() <= allowed)
        return true;
    refuse(408, "Request body too slow");
    return false;
}

void HttpConnection::onTimeout() {
    if (!m_socket)
        return;
    switch (m_state) {
    case State::Head:
        // An idle keep-alive connection with no head begun is closed quietly rather than answered
        // with 408.
        if (m_headStarted)
            refuse(408, "Request timeout");
        else if (m_socket->bytesToWrite() > 0)
            m_socket->abort(); // a client that reads nothing would keep a closing socket for ever
        else
            m_socket->disconnectFromHost();
        break;
    case State::Body:
        refuse(408, "Request timeout");
        break;
    // By now a reply has been written, so a timeout simply cuts the socket.
    case State::Draining:
    case State::Sending:
        m_socket->abort();
        break;
    // The timer is stopped while the handler runs, so no timeout applies.
    case State::Handling:
        break;
    }
}

void HttpConnection::refuse(int status, const char *message) {
    refuse(jsonReply(status, Json{{"message", message}}));
}

void HttpConnection::refuseBusy() {
    HttpReply reply = jsonReply(503, Json{{"message", "Server busy: too many request bodies in progress"}});
    // Asks the client to retry after 5 seconds.
    reply.setHeader("Retry-After", "5");
    refuse(reply);
}

// The reply asks for close, so the connection never returns to Head. Drained bytes are discarded
// by onReadyRead until the drain timer aborts the socket.
void HttpConnection::refuse(const HttpReply &reply) {
    // A body refused part way leaves nothing behind, even while the client is drained.
    m_request = HttpRequest{};
    m_spool.reset();
    m_state = State::Draining;
    m_socket->write(serializeReply(reply, true, true));
    m_socket->readAll();
    m_timer.start(kDrainTime);
}

// A spool that cannot be completed turns into a 500 instead of a truncated body.
void HttpConnection::dispatch() {
    if (m_spool) {
        if (!m_spool->finish()) {
            qCWarning(lcHttp) << "cannot write a request body to" << m_spool->path();
            refuse(500, "Cannot take the request body");
            return;
        }
        m_request.bodyFile = std::move(m_spool);
    }
    m_state = State::Handling;
    m_timer.stop();
    // The request is moved into serve, leaving m_request empty for the destructor and for
    // refusals.
    HttpRequest request = std::move(m_request);
    m_request = HttpRequest{};
    // serve is started, not awaited. The connection stays in Handling until the coroutine writes
    // the reply.
    serve(std::move(request), m_isHead, m_closeAfter);
}

QCoro::Task<> HttpConnection::serve(HttpRequest request, bool head, bool closeAfter) {
    // The client may hang up and the connection be deleted while the handler runs. self detects
    // that after the await.
    const QPointer<HttpConnection> self(this);
    const CancelHandle cancel = request.cancel;
    // The socket notices a client that hangs up even while no request data is read.
    const QMetaObject::Connection gone =
        connect(m_socket, &QTcpSocket::disconnected, this, [cancel] { cancel->cancel(); });
    // HEAD is served as GET, and the body is left out when the reply is written.
    if (head)
        request.method = "GET";
    HttpReply reply;
    try {
        reply = co_await m_handlers.handle(std::move(request));
    } catch (const std::exception &e) {
        qCWarning(lcHttp) << "request failed:" << e.what();
        reply = jsonReply(500, Json{{"message", "internal server error"}});
    } catch (...) {
        reply = jsonReply(500, Json{{"message", "internal server error"}});
    }
    if (!self)
        co_return;
    disconnect(gone);
    // A socket that is no longer connected cannot take the reply, so nothing is written.
    if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState)
        co_return;
    m_socket->write(serializeReply(reply, !head, closeAfter, m_keepAliveHeader && !closeAfter));
    m_closeAfter = closeAfter;
    // A HEAD request or a 204 reply never streams a body, even when the handler set one.
    if (reply.bodyStream && !head && reply.status != 204) {
        m_stream = reply.bodyStream;
        m_streamLeft = reply.bodyStreamSize;
        m_state = State::Sending;
        m_timer.start(m_limits.idleTimeout);
        pumpStream();
        co_return;
    }
    finishReply();
}

void HttpConnection::pumpStream() {
    // Pieces of up to 64 KiB are written until the backlog limit is passed. bytesWritten then
    // calls this again.
    while (m_streamLeft > 0 && !outputBacklogged()) {
        const QByteArray piece = m_stream->read(qMin(kStreamPiece, m_streamLeft));
        // An empty read while bytes remain means the announced length can no longer be met.
        if (piece.isEmpty()) {
            // The announced length can no longer be kept: only a cut tells the client.
            qCWarning(lcHttp) << "streamed body ended early:" << m_stream->errorString();
            m_stream.reset();
            m_socket->abort();
            return;
        }
        m_streamLeft -= piece.size();
        m_socket->write(piece);
    }
    if (m_streamLeft > 0)
        return;
    m_stream.reset();
    finishReply();
}

void HttpConnection::finishReply() {
    // Draining with the idle timer lets disconnectFromHost flush the reply, and a client that
    // reads nothing is aborted.
    if (m_closeAfter) {
        m_state = State::Draining;
        m_timer.start(m_limits.idleTimeout);
        m_socket->disconnectFromHost();
        return;
    }
    waitForHead();
    // Pipelined bytes already buffered raise no new readyRead, so they are handled now.
    if (m_socket->isOpen() && m_socket->bytesAvailable() > 0)
        onReadyRead();
}

} // namespace tavrin::server
