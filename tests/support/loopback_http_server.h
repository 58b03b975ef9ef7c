#pragma once

// A tiny HTTP/1.1 server on 127.0.0.1 for tests of code that talks to services outside the
// system. Each path gets a scripted answer: status, headers and body, optionally after a delay,
// trickled slowly, streamed to any size, or a connection closed without an answer. Every
// connection carries one request and is closed after the answer.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QTcpServer>
#include <QUrl>
#include <chrono>

namespace tavrin::test {

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

struct ScriptedResponse {
    int status = 200;
    HeaderList headers; // besides Content-Length and Connection, which the server writes
    QByteArray body;
    std::chrono::milliseconds delay{0}; // before the status line
    // When set, the body goes out `trickleBytes` at a time at this interval. With an empty body
    // the trickle never ends (the advertised length is never reached).
    std::chrono::milliseconds trickleInterval{0};
    qsizetype trickleBytes = 1;
    // When set, the body is `body` repeated up to this many bytes, written as the client reads.
    qint64 streamedBodySize = 0;
    bool closeWithoutAnswer = false;
    // No Content-Length: the body ends when the connection closes.
    bool noContentLength = false;
    // When set, the Content-Length announced instead of the body's own (a cut or stalled answer).
    qint64 announcedLength = 0;
    // The connection stays open after the body (with a longer announced length: a stall).
    bool keepOpen = false;

    static ScriptedResponse page(QByteArray body,
                                 QByteArray contentType = QByteArrayLiteral("text/html; charset=utf-8"));
    static ScriptedResponse redirect(int status, QByteArray location);
};

struct RecordedRequest {
    QByteArray method;
    QByteArray target; // path and query as sent
    HeaderList headers;

    QByteArray header(QByteArrayView name) const;
};

class LoopbackHttpServer : public QObject {
    Q_OBJECT
public:
    explicit LoopbackHttpServer(QObject *parent = nullptr);

    quint16 port() const;
    // http://127.0.0.1:<port><path>
    QUrl url(const QString &path) const;

    // The answer for every request whose path (without query) is `path`; other paths get 404.
    void setRoute(const QByteArray &path, ScriptedResponse response);
    // The answer for requests of one method to `path`; it comes before the path's own route.
    void setMethodRoute(const QByteArray &method, const QByteArray &path, ScriptedResponse response);
    const QList<RecordedRequest> &requests() const { return m_requests; }
    int requestCount(QByteArrayView path) const;

private:
    class Connection;
    void accept();

    QTcpServer m_server;
    QMap<QByteArray, ScriptedResponse> m_routes;
    QList<RecordedRequest> m_requests;
};

} // namespace tavrin::test
