#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QSocketNotifier>
#include <memory>

struct pg_conn;

namespace tavrin::server {

// A dedicated connection that LISTENs on one channel. It connects on a worker thread and
// is then read only when its socket has data, so the event loop never waits on it. A
// broken connection is re-opened after a second.
class PgListener : public QObject {
    Q_OBJECT
public:
    PgListener(QByteArray conninfo, QByteArray channel, QObject *parent = nullptr);
    ~PgListener() override;

    void start();
    bool isListening() const { return m_conn != nullptr; }

signals:
    void notification(const QByteArray &payload);
    void listening();

private:
    QCoro::Task<> connect();
    void onReadable();
    void drop();

    QByteArray m_conninfo;
    QByteArray m_channel;
    pg_conn *m_conn = nullptr;
    std::unique_ptr<QSocketNotifier> m_notifier;
    bool m_connecting = false;
};

} // namespace tavrin::server
