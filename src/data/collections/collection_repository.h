#pragma once

// Data access for table `collections` and the publishing procedures. Stateless; each failure
// comes out as RepositoryError with the operation's prefix ("Failed to create collection: ").

#include "data/retry/network_retry.h"
#include "models/collection.h"

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace tavrin {

class BackendClient;

class CollectionRepository {
public:
    explicit CollectionRepository(BackendClient &backend, RetryPolicy retry = {});

    // In sort order; repeated on network failures.
    QCoro::Task<std::vector<Collection>> fetchCollections() const;
    // Inserts the collection for the signed-in user and returns the stored row.
    QCoro::Task<Collection> createCollection(Collection collection) const;
    // Rewrites the eight editable columns and returns the stored row.
    QCoro::Task<Collection> updateCollection(Collection collection) const;
    QCoro::Task<> deleteCollection(std::string id) const;
    // The public slug.
    QCoro::Task<std::string> makeCollectionPublic(std::string id) const;
    QCoro::Task<> makeCollectionPrivate(std::string id) const;
    // The public page's map, or none for an unknown slug.
    QCoro::Task<std::optional<nlohmann::ordered_json>> fetchPublicCollection(std::string slug) const;

    BackendClient &backend() const noexcept { return m_backend; }

private:
    BackendClient &m_backend;
    RetryPolicy m_retry;
};

} // namespace tavrin
