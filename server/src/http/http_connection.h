#pragma once

#include "http/http_server.h"
#include "http/spooled_body.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

namespace tavrin::server {

// One client connection: reads a request head and body under the limits, runs the
// handler and writes its answer, then waits for the next request. Deletes itself when
// the socket closes, or emits upgraded() and lets go of the socket for a WebSocket.
class HttpConnection : public QObject {
    Q_OBJECT
public:
    HttpConnection(QTcpSocket *socket, const HttpServer::Handlers &handlers, const HttpLimits &limits,
                   std::shared_ptr<HttpServer::Counts> counts, QObject *parent = nullptr);
    ~HttpConnection() override;

signals:
    void upgraded(QTcpSocket *socket);

private:
    enum class State { Head, Body, Handling, Sending, Draining };
    enum class Framing { None, Length, Chunked };

    void onReadyRead();
    bool readHead();
    bool readBody();
    bool readChunked();
    void onTimeout();
    void waitForHead();
    // Answers and closes, reading and dropping whatever the client still sends for a
    // moment so that the answer is not lost to a reset.
    void refuse(const HttpReply &reply);
    void refuse(int status, const char *message);
    void refuseBusy();
    void dispatch();
    QCoro::Task<> serve(HttpRequest request, bool head, bool closeAfter);
    // Writes a streamed body as the client takes it, then goes on as finishReply.
    void pumpStream();
    void finishReply();
    // Takes `bytes` more of the server's body budget for this request; false when spent.
    bool reserveBody(qint64 bytes);
    void releaseBody();
    // Takes the next piece of the body: into the spool file when there is one, else into memory.
    bool takeBody(const QByteArray &part);
    // Whether the client has left enough of our answers unread that we stop reading its
    // next requests until it catches up.
    bool outputBacklogged() const;

    QPointer<QTcpSocket> m_socket;
    HttpServer::Handlers m_handlers;
    HttpLimits m_limits;
    std::shared_ptr<HttpServer::Counts> m_counts;
    qint64 m_reservedBody = 0;
    QElapsedTimer m_bodyClock;
    // After more of the body came: false (and the request refused) when it comes slower than
    // the minimum rate.
    bool bodyArrived();
    // The streamed body being sent, what is left of it, and whether the connection closes after.
    std::shared_ptr<QIODevice> m_stream;
    qint64 m_streamLeft = 0;
    QTimer m_timer;
    State m_state = State::Head;
    bool m_headStarted = false;

    HttpRequest m_request;
    bool m_closeAfter = false;
    // An HTTP/1.0 client that asked to keep the connection is told it is kept.
    bool m_keepAliveHeader = false;
    bool m_isHead = false;
    Framing m_framing = Framing::None;
    qint64 m_remaining = 0;
    qint64 m_maxBody = 0;
    // Bytes of the body taken so far, and the file it goes to when the request spools it.
    qint64 m_bodyTaken = 0;
    std::shared_ptr<SpooledBody> m_spool;
    // Chunked bodies: bytes not yet decoded, the size of the chunk being read (-1 while its
    // size line is due) and whether the final chunk was seen (trailers follow).
    QByteArray m_raw;
    qint64 m_chunkLeft = -1;
    bool m_inTrailers = false;
};

} // namespace tavrin::server
