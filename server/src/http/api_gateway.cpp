/*
 * Applies the checks shared by every service. The API key from a header or query parameter must
 * match the anon or service key. The bearer token is taken from the Authorization header, with the
 * API key as fallback. JWTs are verified and signed with the configured secret, and verified
 * claims are mapped to a database role.
 */
#include "http/api_gateway.h"

namespace tavrin::server {

ApiGateway::ApiGateway(const ServerConfig &config, Clock clock)
    : m_secret(config.jwtSecret)
    , m_anonKey(config.anonKey)
    , m_serviceKey(config.serviceKey)
    , m_clock(std::move(clock)) {}

bool ApiGateway::isKnownKey(const QByteArray &key) const {
    // An empty key is refused before comparison, whatever the configured keys hold.
    return !key.isEmpty() && (constantTimeEquals(key, m_anonKey) || constantTimeEquals(key, m_serviceKey));
}

std::optional<HttpReply> ApiGateway::checkApiKey(const HttpRequest &request) const {
    // The header wins. The query parameter is read only when the header is absent or empty.
    QByteArray key = request.header("apikey");
    if (key.isEmpty()) {
        if (const auto fromQuery = request.queryValue(QStringLiteral("apikey")))
            key = fromQuery->toUtf8();
    }
    if (key.isEmpty())
        return jsonReply(401, Json{{"message", "No API key found in request"},
                                   {"hint", "No `apikey` request header or url param was found."}});
    if (!isKnownKey(key))
        return jsonReply(401, Json{{"message", "Invalid API key"},
                                   {"hint", "Double check your Supabase `anon` or `service_role` API key."}});
    return std::nullopt;
}

QByteArray ApiGateway::explicitBearer(const HttpRequest &request) {
    const QByteArray authorization = request.header("authorization").trimmed();
    // The scheme word is matched case-insensitively and must be followed by more than its space.
    // "Bearer " alone yields empty, while "bearer  x" yields "x" after trimming.
    if (authorization.size() > 7 && authorization.left(7).compare("bearer ", Qt::CaseInsensitive) == 0)
        return authorization.mid(7).trimmed();
    return {};
}

// Without an Authorization bearer, the API key itself serves as the token to verify.
QByteArray ApiGateway::bearerToken(const HttpRequest &request) const {
    QByteArray token = explicitBearer(request);
    if (!token.isEmpty())
        return token;
    token = request.header("apikey");
    if (token.isEmpty()) {
        if (const auto fromQuery = request.queryValue(QStringLiteral("apikey")))
            token = fromQuery->toUtf8();
    }
    return token;
}

JwtCheck ApiGateway::verify(const QByteArray &token, qint64 leeway) const {
    // Verification goes through the shared cache with the clock's current Unix time.
    return m_verified->verify(token, m_secret, m_clock(), leeway);
}

QByteArray ApiGateway::sign(const Json &claims) const {
    return signJwt(claims, m_secret);
}

std::optional<RequestRole> ApiGateway::roleFromClaims(const Json &claims) {
    // Claims without a string "role" are treated as anon. Any role outside the three listed yields
    // nullopt.
    std::string role = "anon";
    if (const auto it = claims.find("role"); it != claims.end() && it->is_string())
        role = it->get<std::string>();
    if (role != "anon" && role != "authenticated" && role != "service_role")
        return std::nullopt;
    // The role is written back into the claims, so the JSON handed on always names it, even when
    // it was defaulted.
    Json withRole = claims;
    withRole["role"] = role;
    RequestRole out;
    out.role = QByteArray::fromStdString(role);
    out.claimsJson = toBytes(withRole);
    if (const auto sub = claims.find("sub"); sub != claims.end() && sub->is_string())
        out.subject = QByteArray::fromStdString(sub->get<std::string>());
    return out;
}

RequestRole ApiGateway::anonymousRole() {
    return RequestRole{"anon", R"({"role":"anon"})", {}};
}

} // namespace tavrin::server
