/*
 * Counts running jobs per caller key and parks each request past the share as a started promise in
 * a first-in, first-out queue. A Turn awaits enter(), and its destructor calls leave() only once
 * entry completed; leave() hands the place to the oldest waiter or frees it.
 */
#include "db/user_share.h"

#include <QCoro/QCoroFuture>

namespace tavrin::server {

// A share below 1 becomes 1, so a caller with nothing running is admitted at once.
UserShare::UserShare(int share)
    : m_share(qMax(1, share)) {}

UserShare::Turn::~Turn() {
    if (m_entered)
        m_owner.leave(m_key);
}

QCoro::Task<> UserShare::Turn::enter() {
    co_await m_owner.enter(m_key);
    m_entered = true;
}

QCoro::Task<> UserShare::enter(QByteArray key) {
    // operator[] creates the entry on first use, with nothing running and nobody waiting.
    Caller &caller = m_callers[key];
    if (caller.running < m_share) {
        ++caller.running;
        co_return;
    }
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> future = promise->future();
    caller.waiting.push_back(std::move(promise));
    // leave() hands its place over: `running` already counts this request.
    co_await future;
}

void UserShare::leave(const QByteArray &key) {
    const auto it = m_callers.find(key);
    if (it == m_callers.end())
        return;
    Caller &caller = it.value();
    if (!caller.waiting.empty()) {
        const std::shared_ptr<QPromise<void>> next = caller.waiting.front();
        caller.waiting.pop_front();
        next->finish();
        return;
    }
    // Only a caller with no waiter gives a place back, and the entry goes with its last job, so
    // idle keys leave nothing in the hash.
    if (--caller.running <= 0)
        m_callers.erase(it);
}

} // namespace tavrin::server
