#pragma once

#include "config/server_config.h"
#include "db/request_transaction.h"
#include "http/http_types.h"
#include "jwt/jwt.h"
#include "jwt/verified_token_cache.h"

#include <functional>
#include <memory>

namespace tavrin::server {

using Clock = std::function<qint64()>; // Unix seconds

// The gateway rules every service shares: the API key check, the bearer token and the
// database role a verified token maps to.
class ApiGateway {
public:
    ApiGateway(const ServerConfig &config, Clock clock);

    // The key from the "apikey" header or query parameter; an error reply when it is
    // missing or unknown.
    std::optional<HttpReply> checkApiKey(const HttpRequest &request) const;
    // The token of "Authorization: Bearer ...", falling back to the API key.
    QByteArray bearerToken(const HttpRequest &request) const;
    // Bearer token from the Authorization header only (empty when absent).
    static QByteArray explicitBearer(const HttpRequest &request);
    bool isKnownKey(const QByteArray &key) const;

    // Each distinct token is checked once; see VerifiedTokenCache.
    JwtCheck verify(const QByteArray &token, qint64 leeway = 0) const;
    QByteArray sign(const Json &claims) const;
    qint64 now() const { return m_clock(); }

    // The database identity of verified claims; nullopt for a role the API does not expose.
    static std::optional<RequestRole> roleFromClaims(const Json &claims);
    static RequestRole anonymousRole();

private:
    QByteArray m_secret;
    QByteArray m_anonKey;
    QByteArray m_serviceKey;
    Clock m_clock;
    std::shared_ptr<VerifiedTokenCache> m_verified = std::make_shared<VerifiedTokenCache>();
};

} // namespace tavrin::server
