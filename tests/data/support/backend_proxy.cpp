/*
 * Relays TCP between the client under test and the backend, deciding per request when, or whether,
 * the answer reaches the client. BackendProxy listens on a local port and turns each accepted
 * connection into a Relay, which opens its own upstream socket to the configured backend and pipes
 * bytes both ways. When a chunk from the client starts a request line, the Relay records that line
 * in the proxy's list of heads and asks the proxy for the first rule whose marker it contains. A
 * delay buffers upstream bytes until a timer releases them, and a cut aborts the client after the
 * delay. Each Relay deletes itself once either side finishes.
 */
#include "backend_proxy.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

namespace tavrin::test {

// One client connection and its upstream twin. Answers are relayed at once unless the last
// request sent on the connection matched a rule.
class BackendProxy::Relay : public QObject {
public:
    // The Relay is a child of the proxy, and it takes the client socket as its own child, so both
    // sockets and the upstream socket are destroyed with the Relay or, at the latest, with the
    // proxy.
    Relay(BackendProxy &proxy, QTcpSocket *client)
        : QObject(&proxy)
        , m_proxy(proxy)
        , m_client(client) {
        client->setParent(this);
        m_upstream = new QTcpSocket(this);
        connect(client, &QTcpSocket::readyRead, this, &Relay::fromClient);
        connect(client, &QTcpSocket::disconnected, this, &Relay::finish);
        connect(m_upstream, &QTcpSocket::readyRead, this, &Relay::fromUpstream);
        connect(m_upstream, &QTcpSocket::disconnected, this, &Relay::upstreamClosed);
        connect(m_upstream, &QTcpSocket::connected, this, &Relay::flushPending);
        // The upstream connection is opened at once but completes later, so client bytes that
        // arrive first wait in m_pending until the connected signal calls flushPending.
        m_upstream->connectToHost(proxy.m_upstream.host(), static_cast<quint16>(proxy.m_upstream.port()));
    }

private:
    void fromClient() {
        const QByteArray data = m_client->readAll();
        // Without pipelining a connection carries one request at a time: a chunk that starts a
        // new request line starts a new decision.
        if (const qsizetype end = data.indexOf("\r\n"); end > 0 && data.contains(" HTTP/1.")) {
            const QByteArray head = data.left(end);
            // Every head is recorded, matched by a rule or not, so countRequests and requestHeads
            // see all requests.
            m_proxy.m_heads.append(head);
            const Rule *rule = m_proxy.ruleFor(head);
            // With no matching rule, the delay is zero and both hold and cut are off, so this
            // request's answer passes straight through.
            m_delay = rule ? rule->delay : std::chrono::milliseconds(0);
            m_cut = rule && rule->cut;
            m_holding = m_delay.count() > 0;
            m_held.clear();
            if (m_cut) {
                // Cut at once, or after the delay as an answer that never comes.
                QTimer::singleShot(m_delay, this, &Relay::cut);
                return;
            }
            if (m_holding) {
                QTimer::singleShot(m_delay, this, &Relay::release);
            }
        }
        // Later chunks of a request that is being cut are dropped as well.
        if (m_cut) {
            return;
        }
        m_pending += data;
        flushPending();
    }

    void cut() {
        if (m_client) {
            // m_client is a QPointer, so it is null once the client socket has been destroyed.
            // abort drops the connection without writing out pending data.
            m_client->abort();
        }
        finish();
    }

    void flushPending() {
        // Nothing is written until the upstream socket is connected; an empty buffer is skipped.
        if (m_upstream->state() == QAbstractSocket::ConnectedState && !m_pending.isEmpty()) {
            m_upstream->write(m_pending);
            m_pending.clear();
        }
    }

    void fromUpstream() {
        const QByteArray data = m_upstream->readAll();
        // While a delay is running, upstream bytes pile up in m_held. Otherwise they go straight
        // to the client if it still exists.
        if (m_holding) {
            m_held += data;
        } else if (m_client) {
            m_client->write(data);
        }
    }

    // After the delay, everything held is written in one piece, and from then on upstream bytes
    // flow directly. If the backend closed the connection during the hold, the Relay finishes now.
    void release() {
        m_holding = false;
        if (m_client && !m_held.isEmpty()) {
            m_client->write(m_held);
        }
        m_held.clear();
        if (m_upstreamGone) {
            finish();
        }
    }

    void upstreamClosed() {
        m_upstreamGone = true;
        // A close that comes during a hold is deferred to release, so the held answer still
        // reaches the client first.
        if (!m_holding) {
            if (m_client) {
                m_client->disconnectFromHost();
            }
            finish();
        }
    }

    void finish() {
        // Client disconnect, upstream close, cut and release can each call finish; the flag keeps
        // deleteLater to one call.
        if (!m_finished) {
            m_finished = true;
            deleteLater();
        }
    }

    BackendProxy &m_proxy;
    QPointer<QTcpSocket> m_client;
    QTcpSocket *m_upstream = nullptr;
    QByteArray m_pending;
    QByteArray m_held;
    std::chrono::milliseconds m_delay{0};
    bool m_holding = false;
    bool m_cut = false;
    bool m_upstreamGone = false;
    bool m_finished = false;
};

BackendProxy::BackendProxy(QUrl upstream, QObject *parent)
    : QObject(parent)
    , m_upstream(std::move(upstream)) {
    // Port 0 lets the system choose a free port; url() reads back the one it chose.
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, &BackendProxy::accept);
}

QUrl BackendProxy::url() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()));
}

// The marker is a substring test, so a marker such as a table name counts every request whose line
// contains it.
int BackendProxy::countRequests(const QByteArray &marker) const {
    int count = 0;
    for (const QByteArray &head : m_heads) {
        count += head.contains(marker) ? 1 : 0;
    }
    return count;
}

void BackendProxy::accept() {
    // One newConnection signal can stand for several connections, so the loop takes every pending
    // one.
    while (QTcpSocket *client = m_server.nextPendingConnection()) {
        new Relay(*this, client);
    }
}

const BackendProxy::Rule *BackendProxy::ruleFor(const QByteArray &head) const {
    // Rules are tried in the order they were added, and the first match wins. The returned pointer
    // into m_rules is used at once by the caller.
    for (const Rule &rule : m_rules) {
        if (head.contains(rule.marker)) {
            return &rule;
        }
    }
    return nullptr;
}

} // namespace tavrin::test
