/*
 * Lends engines to requests: acquire takes an idle engine under the mutex or builds a new one, and
 * the lease's destructor hands it back, so idle engines pile up only to the peak number of leases
 * held at once.
 */
#include "engine_pool.h"

namespace tavrin::ai {

EnginePool::EnginePool(std::shared_ptr<const RussianDictionary> dictionary)
    : m_dictionary(std::move(dictionary)) {}

EnginePool::Lease::Lease(EnginePool &pool, std::unique_ptr<ExtractiveEngine> engine)
    : m_pool(pool)
    , m_engine(std::move(engine)) {}

EnginePool::Lease::~Lease() {
    // The caches are cleared before the engine rejoins the idle list, so the next borrower starts
    // empty.
    m_engine->forgetCaches();
    const std::lock_guard lock(m_pool.m_mutex);
    m_pool.m_idle.push_back(std::move(m_engine));
}

EnginePool::Lease EnginePool::acquire() {
    {
        const std::lock_guard lock(m_mutex);
        if (!m_idle.empty()) {
            std::unique_ptr<ExtractiveEngine> engine = std::move(m_idle.back());
            m_idle.pop_back();
            return Lease(*this, std::move(engine));
        }
    }
    // Made outside the lock: reading the dictionary's affix rules takes a moment.
    return Lease(*this, std::make_unique<ExtractiveEngine>(m_dictionary));
}

} // namespace tavrin::ai
