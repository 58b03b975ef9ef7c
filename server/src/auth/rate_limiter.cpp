/*
 * Throttles requests in memory: RateLimiter keeps, per key, a deque of event times within a
 * sliding window, and MailThrottle keeps the last send time per address behind a mutex. Callers
 * pass the current time in seconds.
 */
#include "auth/rate_limiter.h"

namespace tavrin::server {

RateLimiter::RateLimiter(int limit, qint64 windowSeconds)
    : m_limit(limit)
    , m_window(windowSeconds) {}

std::deque<qint64> &RateLimiter::eventsOf(const QString &key, qint64 now) {
    // Forget idle keys now and then, so the table stays small.
    if (now - m_lastSweep > m_window) {
        for (auto it = m_events.begin(); it != m_events.end();) {
            // A key whose newest event is outside the window has no live events and is dropped.
            if (it->empty() || it->back() <= now - m_window)
                it = m_events.erase(it);
            else
                ++it;
        }
        m_lastSweep = now;
    }
    auto &events = m_events[key];
    // With a 300 s window at now=1000, events at or before 700 are dropped.
    while (!events.empty() && events.front() <= now - m_window)
        events.pop_front();
    return events;
}

bool RateLimiter::allow(const QString &key, qint64 now) {
    auto &events = eventsOf(key, now);
    if (int(events.size()) >= m_limit)
        return false;
    events.push_back(now);
    return true;
}

bool RateLimiter::exhausted(const QString &key, qint64 now) {
    return int(eventsOf(key, now).size()) >= m_limit;
}

void RateLimiter::record(const QString &key, qint64 now) {
    eventsOf(key, now).push_back(now);
}

MailThrottle::MailThrottle(qint64 intervalSeconds)
    : m_interval(intervalSeconds) {}

qint64 MailThrottle::reserve(const QString &address, qint64 now) {
    const std::lock_guard lock(m_mutex);
    const auto it = m_lastSent.constFind(address);
    // Last send at 100, interval 60, now 130: waits 30 s and the time is not updated.
    if (it != m_lastSent.constEnd() && now - *it < m_interval)
        return m_interval - (now - *it);
    m_lastSent.insert(address, now);
    return 0;
}

} // namespace tavrin::server
