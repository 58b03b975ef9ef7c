/*
 * Owns size connections in m_all and lends them out through m_idle under m_mutex. Workers of
 * m_threads, capped at size, call acquire and release around each job, and acquire blocks until
 * some connection is idle.
 */
#include "db/pg_pool.h"

namespace tavrin::server {

PgPool::PgPool(QByteArray conninfo, int size, size_t keptStatements) {
    m_threads.setMaxThreadCount(size);
    // Idle workers keep their thread; a connection has no thread affinity anyway.
    m_threads.setExpiryTimeout(-1);
    for (int i = 0; i < size; ++i) {
        m_all.push_back(std::make_unique<PgConnection>(conninfo));
        m_all.back()->keepStatements(keptStatements);
        m_idle.push_back(m_all.back().get());
    }
}

PgPool::~PgPool() {
    // Members are destroyed in reverse order, so m_all goes before m_threads; waiting here ensures
    // no job still holds a connection.
    m_threads.waitForDone();
}

PgConnection &PgPool::acquire() {
    std::unique_lock lock(m_mutex);
    m_available.wait(lock, [this] { return !m_idle.empty(); });
    PgConnection *connection = m_idle.back();
    m_idle.pop_back();
    return *connection;
}

void PgPool::release(PgConnection &connection) {
    {
        const std::lock_guard lock(m_mutex);
        m_idle.push_back(&connection);
    }
    m_available.notify_one();
}

} // namespace tavrin::server
