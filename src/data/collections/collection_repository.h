#pragma once

// Data access for table `collections`: the read of every collection the user sees (own and
// shared with them). The writes belong to the collection features.

#include "data/retry/network_retry.h"
#include "models/collection.h"

#include <QCoro/QCoroTask>
#include <vector>

namespace tavrin {

class BackendClient;

class CollectionRepository {
public:
    explicit CollectionRepository(BackendClient &backend, RetryPolicy retry = {});

    // In sort order; repeated on network failures.
    QCoro::Task<std::vector<Collection>> fetchCollections() const;

    BackendClient &backend() const noexcept { return m_backend; }

private:
    BackendClient &m_backend;
    RetryPolicy m_retry;
};

} // namespace tavrin
