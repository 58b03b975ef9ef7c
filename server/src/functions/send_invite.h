#pragma once

#include "auth/rate_limiter.h"
#include "config/server_config.h"
#include "db/pg_pool.h"
#include "http/api_gateway.h"

#include <QCoro/QCoroTask>

namespace tavrin::server {

// /functions/v1/send-invite: mails an invite link of one of the caller's own collections
// (the mail lands in the outbox folder).
class SendInviteFunction {
public:
    SendInviteFunction(const ServerConfig &config, const ApiGateway &gateway, PgPool &pool);

    QCoro::Task<HttpReply> handle(HttpRequest request);

private:
    QString m_outboxDir;
    QString m_siteBase;
    const ApiGateway &m_gateway;
    PgPool &m_pool;
    MailThrottle m_throttle;
    RateLimiter m_senderLimiter;
};

// The token of an invite link "<site base>/invite/<token>", or empty when the link has
// another form or leads anywhere else.
QString inviteTokenFromUrl(const QString &url, const QString &siteBase);

} // namespace tavrin::server
