/*
 * Keeps one LISTEN connection open and re-emits each payload it receives as the notification
 * signal. start launches the connect coroutine, which opens and subscribes the connection on a
 * worker thread, then installs a socket notifier whose activations drive onReadable. A failed open
 * or a lost connection schedules start again after 1000 ms. m_connecting and m_conn keep start
 * from opening a second connection in the meantime.
 */
#include "db/pg_listener.h"

#include <QCoro/QCoroFuture>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <libpq-fe.h>

namespace tavrin::server {

namespace {

// Runs on a worker thread; returns a listening connection or nullptr.
PGconn *openListening(const QByteArray &conninfo, const QByteArray &channel) {
    PGconn *conn = PQconnectdb(conninfo.constData());
    if (PQstatus(conn) != CONNECTION_OK) {
        qWarning("realtime: cannot connect: %s", PQerrorMessage(conn));
        PQfinish(conn);
        return nullptr;
    }
    // Quoting the channel as an identifier keeps it one name, whatever characters it holds.
    char *quoted = PQescapeIdentifier(conn, channel.constData(), size_t(channel.size()));
    const QByteArray sql = QByteArray("LISTEN ") + quoted;
    PQfreemem(quoted);
    PGresult *result = PQexec(conn, sql.constData());
    const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
    PQclear(result);
    // Non-blocking, so reads made later from the event loop do not wait.
    if (!ok || PQsetnonblocking(conn, 1) != 0) {
        PQfinish(conn);
        return nullptr;
    }
    return conn;
}

} // namespace

PgListener::PgListener(QByteArray conninfo, QByteArray channel, QObject *parent)
    : QObject(parent)
    , m_conninfo(std::move(conninfo))
    , m_channel(std::move(channel)) {}

PgListener::~PgListener() {
    m_notifier.reset();
    if (m_conn)
        PQfinish(m_conn);
}

void PgListener::start() {
    if (m_conn || m_connecting)
        return;
    connect();
}

QCoro::Task<> PgListener::connect() {
    m_connecting = true;
    // Copies go to the worker, so it never touches this object.
    const QByteArray conninfo = m_conninfo;
    const QByteArray channel = m_channel;
    QFuture<PGconn *> future =
        QtConcurrent::run([conninfo, channel] { return openListening(conninfo, channel); });
    PGconn *conn = co_await future;
    m_connecting = false;
    if (!conn) {
        QTimer::singleShot(1000, this, &PgListener::start);
        co_return;
    }
    m_conn = conn;
    m_notifier = std::make_unique<QSocketNotifier>(PQsocket(m_conn), QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, this, &PgListener::onReadable);
    emit listening();
}

void PgListener::onReadable() {
    if (!m_conn)
        return;
    // A return of 0 means the read failed, which is treated as a lost connection.
    if (PQconsumeInput(m_conn) == 0) {
        qWarning("realtime: listener connection lost: %s", PQerrorMessage(m_conn));
        drop();
        return;
    }
    // One socket activation may bring several notifications, so the queue is drained.
    while (PGnotify *n = PQnotifies(m_conn)) {
        const QByteArray payload(n->extra);
        PQfreemem(n);
        emit notification(payload);
    }
}

void PgListener::drop() {
    m_notifier.reset();
    PQfinish(m_conn);
    m_conn = nullptr;
    // m_conn is null by now, so the scheduled start goes ahead.
    QTimer::singleShot(1000, this, &PgListener::start);
}

} // namespace tavrin::server
