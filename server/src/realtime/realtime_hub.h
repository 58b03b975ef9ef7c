#pragma once

#include "db/pg_pool.h"
#include "http/api_gateway.h"
#include "realtime/change_filter.h"
#include "realtime/phoenix_message.h"
#include "rest/catalog.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QTimer>
#include <QWebSocket>
#include <deque>
#include <map>

namespace tavrin::server {

// /realtime/v1/websocket: Phoenix channels with postgres_changes subscriptions. Changes come
// from the database's notifications and reach only the subscribers whose filter matches and
// whose access rules let them read the row (deletions are judged by the old row).
class RealtimeHub : public QObject {
    Q_OBJECT
public:
    RealtimeHub(const ApiGateway &gateway, PgPool &pool, const CatalogStore &catalog,
                QObject *parent = nullptr);
    ~RealtimeHub() override;

    // Refuses an upgrade request before the handshake (a reply), or lets it through.
    std::optional<HttpReply> checkUpgrade(const HttpRequest &request) const;
    void attach(std::unique_ptr<QWebSocket> socket);
    void onChange(const QByteArray &payload);

private:
    struct Binding {
        qint64 id = 0;
        QString event;
        QString schema;
        QString table;
        std::optional<ChangeFilter> filter;
    };
    struct Channel {
        QString topic;
        Json joinRef;
        std::vector<Binding> bindings;
        RequestRole role;
        qint64 expiresAt = 0;
        QByteArray token;
    };
    struct Client {
        std::unique_ptr<QWebSocket> socket;
        PhoenixVersion version = PhoenixVersion::V1;
        QByteArray apiKey;
        std::map<QString, Channel> channels;
        qint64 lastSeen = 0;
    };
    struct Candidate {
        QWebSocket *socket;
        QString topic;
        Json joinRef;
        RequestRole role;
        std::vector<qint64> ids;
    };

    void onMessage(QWebSocket *socket, const QString &text);
    void handleMessage(QWebSocket *socket, const QString &text);
    void join(Client &client, const PhoenixMessage &message);
    void updateToken(Client &client, const PhoenixMessage &message);
    void send(Client &client, const PhoenixMessage &message);
    void reply(Client &client, const PhoenixMessage &to, const QString &status, const Json &response);
    void closeChannel(Client &client, const QString &topic, const QString &reason);
    void sweep();
    QCoro::Task<> drainChanges();
    // The role and expiry of a channel token, or the reason it is refused.
    std::variant<std::pair<RequestRole, qint64>, QString> channelIdentity(const QByteArray &token) const;

    const ApiGateway &m_gateway;
    PgPool &m_pool;
    const CatalogStore &m_catalog;
    std::map<QWebSocket *, std::unique_ptr<Client>> m_clients;
    std::deque<QByteArray> m_changes;
    bool m_draining = false;
    QTimer m_sweepTimer;
};

} // namespace tavrin::server
