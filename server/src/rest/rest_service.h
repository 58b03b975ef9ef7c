#pragma once

#include "config/server_config.h"
#include "db/pg_pool.h"
#include "db/user_share.h"
#include "http/api_gateway.h"
#include "rest/catalog.h"

#include <QCoro/QCoroTask>

namespace tavrin::server {

// /rest/v1: tables and procedures of schema "public", one transaction per request under
// the caller's role.
class RestService {
public:
    RestService(const ServerConfig &config, const ApiGateway &gateway, PgPool &pool,
                const CatalogStore &catalog);

    // subPath: the part after "/rest/v1/".
    QCoro::Task<HttpReply> handle(HttpRequest request, QString subPath);

private:
    int m_maxRows;
    const ApiGateway &m_gateway;
    PgPool &m_pool;
    const CatalogStore &m_catalog;
    UserShare m_share;
};

// Verifies the caller's token for the database services (REST and storage share the rules).
struct CallerCheck {
    std::optional<RequestRole> role;
    JwtCheck jwt;
};
CallerCheck identifyCaller(const ApiGateway &gateway, const HttpRequest &request);
QByteArray headersJson(const HttpRequest &request);

} // namespace tavrin::server
