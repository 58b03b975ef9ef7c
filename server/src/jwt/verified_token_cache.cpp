/*
 * Answers JWT checks from a map of earlier successes and falls back to verifyJwt on a miss,
 * storing each new success through remember. The map key is a SHA-256 digest of the secret and the
 * token. One mutex guards the map and is held for the lookup and the insert but not during
 * verifyJwt, so two threads may verify the same token at once; the later insert then replaces the
 * earlier entry.
 */
#include "jwt/verified_token_cache.h"

#include <QCryptographicHash>
#include <algorithm>

namespace tavrin::server {

VerifiedTokenCache::VerifiedTokenCache(qsizetype capacity)
    : m_capacity(std::max<qsizetype>(capacity, 1)) {}

JwtCheck VerifiedTokenCache::verify(const QByteArray &token, const QByteArray &secret, qint64 nowSeconds,
                                    qint64 leewaySeconds) {
    // Clamping keeps every call within the largest leeway, which forgetAt is built from.
    leewaySeconds = std::clamp<qint64>(leewaySeconds, 0, kMaxLeewaySeconds);
    // The secret is part of the key: a token verified under one secret says nothing about another.
    QCryptographicHash digest(QCryptographicHash::Sha256);
    digest.addData(secret);
    // The zero byte separates the secret from the token, so different splits of the same bytes
    // give different keys.
    digest.addData(QByteArrayView("\0", 1));
    digest.addData(token);
    const QByteArray key = digest.result();
    {
        const std::lock_guard lock(m_mutex);
        const auto it = m_entries.constFind(key);
        // An entry past forgetAt counts as absent and the token is verified afresh. For example,
        // exp 1000 gives forgetAt 1061; at now 1030 with leeway 0 the hit returns Expired with
        // expiredFor 30.
        if (it != m_entries.constEnd() && nowSeconds < it->forgetAt) {
            JwtCheck check;
            check.partCount = 3;
            if (it->expiry && nowSeconds > *it->expiry + leewaySeconds) {
                check.fault = JwtFault::Expired;
                check.expiredFor = nowSeconds - *it->expiry;
                return check;
            }
            check.claims = it->claims;
            return check;
        }
    }

    JwtCheck check = verifyJwt(token, secret, nowSeconds, leewaySeconds);
    if (!check.ok())
        return check;
    Entry entry;
    entry.claims = check.claims;
    if (const auto exp = check.claims.find("exp"); exp != check.claims.end() && exp->is_number()) {
        entry.expiry = static_cast<qint64>(exp->get<double>());
        // From one second past exp plus the largest leeway, no call can accept the token, so the
        // entry has no more use.
        entry.forgetAt = *entry.expiry + kMaxLeewaySeconds + 1;
    } else {
        entry.forgetAt = nowSeconds + kNoExpiryLifetimeSeconds;
    }
    remember(key, std::move(entry), nowSeconds);
    return check;
}

void VerifiedTokenCache::remember(const QByteArray &key, Entry entry, qint64 nowSeconds) {
    const std::lock_guard lock(m_mutex);
    // Replacing an existing key never evicts. Eviction first drops the entries whose forgetAt has
    // passed.
    if (m_entries.size() >= m_capacity && !m_entries.contains(key)) {
        m_entries.removeIf([nowSeconds](const auto &item) { return nowSeconds >= item.value().forgetAt; });
        // Still full of live tokens: start over rather than track recency; every token in use
        // is verified again once and comes back.
        if (m_entries.size() >= m_capacity)
            m_entries.clear();
    }
    m_entries.insert(key, std::move(entry));
}

qsizetype VerifiedTokenCache::size() const {
    const std::lock_guard lock(m_mutex);
    return m_entries.size();
}

} // namespace tavrin::server
