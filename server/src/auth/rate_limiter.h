#pragma once

#include <QHash>
#include <QString>
#include <deque>
#include <mutex>

namespace tavrin::server {

// Counts events per key in a sliding window; an injectable "now" keeps it testable.
class RateLimiter {
public:
    RateLimiter(int limit, qint64 windowSeconds);

    // Records an attempt; false when the key already used up its window.
    bool allow(const QString &key, qint64 now);
    // For limits on failures: whether the key used up its window, without counting...
    bool exhausted(const QString &key, qint64 now);
    // ...and counting one failure.
    void record(const QString &key, qint64 now);

private:
    std::deque<qint64> &eventsOf(const QString &key, qint64 now);

    int m_limit;
    qint64 m_window;
    QHash<QString, std::deque<qint64>> m_events;
    qint64 m_lastSweep = 0;
};

// The earliest time each address may be sent another mail. Safe to use from worker threads.
class MailThrottle {
public:
    explicit MailThrottle(qint64 intervalSeconds);

    // Seconds to wait before the next mail to this address, 0 when one may go now (and
    // then the send is recorded).
    qint64 reserve(const QString &address, qint64 now);

private:
    qint64 m_interval;
    std::mutex m_mutex;
    QHash<QString, qint64> m_lastSent;
};

} // namespace tavrin::server
