#pragma once

// Engines for the service's worker threads: an engine (its Hunspell instance and stem cache) is
// not thread-safe, so each request borrows one for as long as it runs and gives it back. At most
// as many engines exist as requests ever ran at once; all share one read-only dictionary.

#include "extractive_engine.h"

#include <memory>
#include <mutex>
#include <vector>

namespace tavrin::ai {

class EnginePool {
public:
    explicit EnginePool(std::shared_ptr<const RussianDictionary> dictionary);

    class Lease {
    public:
        Lease(EnginePool &pool, std::unique_ptr<ExtractiveEngine> engine);
        ~Lease();
        Lease(const Lease &) = delete;
        Lease &operator=(const Lease &) = delete;
        ExtractiveEngine &engine() { return *m_engine; }

    private:
        EnginePool &m_pool;
        std::unique_ptr<ExtractiveEngine> m_engine;
    };

    // Thread-safe.
    Lease acquire();

private:
    std::shared_ptr<const RussianDictionary> m_dictionary;
    std::mutex m_mutex;
    std::vector<std::unique_ptr<ExtractiveEngine>> m_idle;
};

} // namespace tavrin::ai
