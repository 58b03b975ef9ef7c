#pragma once

#include "auth/auth_store.h"
#include "auth/rate_limiter.h"
#include "config/server_config.h"
#include "db/pg_pool.h"
#include "http/api_gateway.h"
#include "rest/catalog.h"

#include <QCoro/QCoroTask>

namespace tavrin::server {

// /auth/v1: e-mail and password accounts, sessions with rotating refresh tokens, PKCE and
// the e-mail link flows (the mails go to the outbox folder).
class AuthService {
public:
    AuthService(const ServerConfig &config, const ApiGateway &gateway, PgPool &pool,
                const CatalogStore &catalog);

    QCoro::Task<HttpReply> handle(HttpRequest request, QString subPath);

    // Outcome of one endpoint's database work.
    struct Outcome {
        std::optional<AuthError> error;
        std::optional<NewSession> session;
        QByteArray userJson;
        QString location; // for redirects
    };

private:
    struct Caller {
        QByteArray userId;
        QByteArray sessionId;
    };

    QCoro::Task<HttpReply> signup(HttpRequest request, Json body, bool modern);
    QCoro::Task<HttpReply> token(HttpRequest request, Json body, bool modern);
    QCoro::Task<HttpReply> recover(HttpRequest request, Json body, bool modern);
    QCoro::Task<HttpReply> verify(HttpRequest request);
    QCoro::Task<HttpReply> logout(HttpRequest request, Caller caller);
    QCoro::Task<HttpReply> getUser(Caller caller, bool modern);
    QCoro::Task<HttpReply> updateUser(HttpRequest request, Json body, Caller caller, bool modern);

    std::variant<Caller, AuthError> requireUser(const HttpRequest &request) const;
    HttpReply sessionReply(const NewSession &session, bool modern) const;
    QString redirectFor(const HttpRequest &request) const;
    MailLink mailLink(const QString &type, const QString &address, const QString &redirect,
                      std::optional<PkceRequest> pkce) const;
    std::optional<AuthError> throttleMail(const QString &address);
    QCoro::Task<Outcome> runJob(std::function<Outcome(PgConnection &)> job);

    const ServerConfig &m_config;
    const ApiGateway &m_gateway;
    PgPool &m_pool;
    const CatalogStore &m_catalog;
    RateLimiter m_ipLimiter;
    RateLimiter m_guessLimiter;        // failed password sign-ins per client address
    RateLimiter m_accountGuessLimiter; // failed password sign-ins per account (address)
    MailThrottle m_mailThrottle;
};

} // namespace tavrin::server
