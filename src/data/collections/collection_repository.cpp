#include "data/collections/collection_repository.h"

#include "data/repository_error.h"
#include "platform/backend/backend_client.h"

#include <stdexcept>

namespace tavrin {

namespace {
using Json = nlohmann::ordered_json;
} // namespace

CollectionRepository::CollectionRepository(BackendClient &backend, RetryPolicy retry)
    : m_backend(backend)
    , m_retry(std::move(retry)) {}

QCoro::Task<std::vector<Collection>> CollectionRepository::fetchCollections() const {
    try {
        RestBuilder request = m_backend.from(QStringLiteral("collections"));
        request.select(QStringLiteral("*"))
            .order(QStringLiteral("sort_order"), rest::Direction::Ascending, rest::Nulls::Last);
        std::function<QCoro::Task<Json>()> attempt = [request] { return request.execute(); };
        const Json rows = co_await withNetworkRetry<Json>(std::move(attempt), m_retry);
        if (!rows.is_array()) {
            throw std::runtime_error("the collections read did not answer with a list");
        }
        std::vector<Collection> collections;
        collections.reserve(rows.size());
        for (const Json &row : rows) {
            collections.push_back(collectionFromJson(row));
        }
        co_return collections;
    } catch (...) {
        rethrowWithPrefix("Failed to fetch collections: ");
    }
}

} // namespace tavrin
