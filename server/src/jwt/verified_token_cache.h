#pragma once

#include "jwt/jwt.h"

#include <QByteArray>
#include <QHash>
#include <mutex>
#include <optional>

namespace tavrin::server {

// Remembers the tokens that passed verification, so that a client sending the same token
// with every request has it checked once instead of on every request. An entry never outlives
// the token's own expiry (plus the largest leeway any caller grants), tokens without an expiry
// are remembered for a few minutes only, and the number of entries is capped. Only successes
// are kept: a refused token is checked again each time it comes back.
//
// Entries are keyed by a digest of the token, so that looking one up never compares the bytes
// of a secret token with attacker-chosen ones.
class VerifiedTokenCache {
public:
    static constexpr qint64 kMaxLeewaySeconds = 60;
    static constexpr qint64 kNoExpiryLifetimeSeconds = 300;

    explicit VerifiedTokenCache(qsizetype capacity = 4096);

    // verifyJwt(token, secret, nowSeconds, leewaySeconds), answered from memory when the same
    // token (verified with the same secret) passed before. leewaySeconds is at most
    // kMaxLeewaySeconds.
    JwtCheck verify(const QByteArray &token, const QByteArray &secret, qint64 nowSeconds,
                    qint64 leewaySeconds = 0);

    qsizetype size() const;

private:
    struct Entry {
        Json claims;
        std::optional<qint64> expiry; // the token's "exp"
        qint64 forgetAt = 0;
    };

    void remember(const QByteArray &key, Entry entry, qint64 nowSeconds);

    const qsizetype m_capacity;
    mutable std::mutex m_mutex;
    QHash<QByteArray, Entry> m_entries;
};

} // namespace tavrin::server
