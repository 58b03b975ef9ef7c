#pragma once

#include "auth/auth_service.h"
#include "config/server_config.h"
#include "db/pg_listener.h"
#include "db/pg_pool.h"
#include "functions/send_invite.h"
#include "http/api_gateway.h"
#include "http/http_server.h"
#include "realtime/realtime_hub.h"
#include "rest/catalog.h"
#include "rest/rest_service.h"
#include "storage/storage_service.h"

#include <QCoro/QCoroTask>
#include <QObject>

namespace tavrin::server {

// The whole server: configuration, database pool, catalogue, the five services and the
// HTTP/WebSocket front.
class ServerApp : public QObject {
    Q_OBJECT
public:
    explicit ServerApp(ServerConfig config, QObject *parent = nullptr);
    ~ServerApp() override;

    // Reads the catalogue (retrying while the database comes up) and starts listening.
    QCoro::Task<QString> start();
    quint16 port() const { return m_port; }
    const ServerConfig &config() const { return m_config; }

private:
    QCoro::Task<HttpReply> dispatch(HttpRequest request);
    std::variant<HttpReply, qint64> checkHead(const HttpRequest &request) const;

    ServerConfig m_config;
    ApiGateway m_gateway;
    std::unique_ptr<PgPool> m_pool;
    // Sign-in and mail work get connections of their own.
    std::unique_ptr<PgPool> m_authPool;
    CatalogStore m_catalog;
    std::unique_ptr<RestService> m_rest;
    std::unique_ptr<AuthService> m_auth;
    std::unique_ptr<StorageService> m_storage;
    std::unique_ptr<SendInviteFunction> m_sendInvite;
    RealtimeHub *m_realtime = nullptr;
    PgListener *m_listener = nullptr;
    HttpServer *m_http = nullptr;
    quint16 m_port = 0;
};

} // namespace tavrin::server
