#pragma once

#include <functional>
#include <memory>
#include <mutex>

namespace tavrin::server {

// Lets the HTTP side stop a request's database work when its client has gone away. The
// pool registers how to interrupt the statement running for the request; cancel() may be
// called from any thread, before, during or after that work.
class QueryCanceller {
public:
    void cancel() {
        std::function<void()> interrupt;
        {
            const std::lock_guard lock(m_mutex);
            if (m_cancelled)
                return;
            m_cancelled = true;
            interrupt = m_interrupt;
        }
        if (interrupt)
            interrupt();
    }

    bool cancelled() const {
        const std::lock_guard lock(m_mutex);
        return m_cancelled;
    }

    // Installs (or, with an empty function, removes) the interrupt of the running work.
    // Returns false when the request was cancelled already, so the work should not start.
    bool setInterrupt(std::function<void()> interrupt) {
        const std::lock_guard lock(m_mutex);
        m_interrupt = std::move(interrupt);
        return !m_cancelled;
    }

private:
    mutable std::mutex m_mutex;
    bool m_cancelled = false;
    std::function<void()> m_interrupt;
};

using CancelHandle = std::shared_ptr<QueryCanceller>;

} // namespace tavrin::server
