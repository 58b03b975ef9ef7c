/*
 * Turns collection reads, writes and the publishing procedures into BackendClient REST and RPC
 * requests, then turns their JSON answers into Collection values with collectionFromJson. Failures
 * are rethrown through rethrowWithPrefix with the operation's prefix. Only fetchCollections goes
 * through withNetworkRetry, and the other calls run once. Update and delete go through
 * writeNamedRow, which gets the row id and the prefix itself.
 */
#include "data/collections/collection_repository.h"

#include "data/refused_write.h"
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
        // Most collections share sort_order 0: creation time, then id, keep their order stable
        // from one read to the next.
        request.select(QStringLiteral("*"))
            .order(QStringLiteral("sort_order"), rest::Direction::Ascending, rest::Nulls::Last)
            .order(QStringLiteral("created_at"), rest::Direction::Ascending, rest::Nulls::Last)
            .order(QStringLiteral("id"), rest::Direction::Ascending);
        // The request is captured by value, so each retry attempt executes its own copy of the
        // built query.
        std::function<QCoro::Task<Json>()> attempt = [request] { return request.execute(); };
        const Json rows = co_await withNetworkRetry<Json>(std::move(attempt), m_retry);
        // The throw is inside the try, so a non-list answer also reaches the caller with the fetch
        // prefix.
        if (!rows.is_array()) {
            throw std::runtime_error("the collections read did not answer with a list");
        }
        std::vector<Collection> collections;
        collections.reserve(rows.size());
        // One row that collectionFromJson cannot read fails the whole fetch, and no partial list
        // is returned.
        for (const Json &row : rows) {
            collections.push_back(collectionFromJson(row));
        }
        co_return collections;
    } catch (...) {
        rethrowWithPrefix("Failed to fetch collections: ");
    }
}

namespace {

Collection storedCollection(const Json &row) {
    return collectionFromJson(row);
}

} // namespace

QCoro::Task<Collection> CollectionRepository::createCollection(Collection collection) const {
    try {
        Json values = collectionToWriteJson(collection);
        const std::optional<AuthUser> user = m_backend.auth().currentUser();
        // With nobody signed in, user_id is sent as JSON null rather than being left out.
        values["user_id"] = user ? Json(user->id.toStdString()) : Json(nullptr);
        RestBuilder request = m_backend.from(QStringLiteral("collections"));
        request.insert(std::move(values)).select(QStringLiteral("*"));
        // single() asks for exactly one row back, the inserted row as the backend stored it.
        const Json row = co_await request.single();
        co_return storedCollection(row);
    } catch (...) {
        rethrowWithPrefix("Failed to create collection: ");
    }
}

QCoro::Task<Collection> CollectionRepository::updateCollection(Collection collection) const {
    // One prefix serves both steps: writeNamedRow applies it to request failures, and the try
    // below applies it to a row that cannot be parsed.
    const std::string prefix = "Failed to update collection: ";
    RestBuilder request = m_backend.from(QStringLiteral("collections"));
    request.update(collectionToWriteJson(collection))
        .eq(QStringLiteral("id"), QString::fromStdString(collection.id));
    const Json row = co_await writeNamedRow(std::move(request), collection.id, prefix, QStringLiteral("*"));
    try {
        co_return storedCollection(row);
    } catch (...) {
        rethrowWithPrefix(prefix);
    }
}

QCoro::Task<> CollectionRepository::deleteCollection(std::string id) const {
    RestBuilder request = m_backend.from(QStringLiteral("collections"));
    request.remove().eq(QStringLiteral("id"), QString::fromStdString(id));
    // The row id goes to writeNamedRow with the prefix; the rows it answers with are not used
    // here.
    co_await writeNamedRow(std::move(request), std::move(id), "Failed to delete collection: ");
}

QCoro::Task<std::string> CollectionRepository::makeCollectionPublic(std::string id) const {
    try {
        const RestBuilder request =
            m_backend.rpc(QStringLiteral("make_collection_public"), Json{{"collection_id", id}});
        const Json slug = co_await request.execute();
        // An empty string is rejected like a non-string, so callers never get an empty slug.
        if (!slug.is_string() || slug.get_ref<const std::string &>().empty()) {
            throw std::runtime_error("the procedure did not answer with a slug");
        }
        co_return slug.get<std::string>();
    } catch (...) {
        rethrowWithPrefix("Failed to make collection public: ");
    }
}

QCoro::Task<> CollectionRepository::makeCollectionPrivate(std::string id) const {
    try {
        const RestBuilder request =
            m_backend.rpc(QStringLiteral("make_collection_private"), Json{{"collection_id", id}});
        co_await request.execute();
    } catch (...) {
        rethrowWithPrefix("Failed to make collection private: ");
    }
}

QCoro::Task<std::optional<Json>> CollectionRepository::fetchPublicCollection(std::string slug) const {
    try {
        const RestBuilder request =
            m_backend.rpc(QStringLiteral("get_public_collection"), Json{{"p_slug", slug}});
        const Json result = co_await request.execute();
        // JSON null means no collection has that slug and is returned as none, not as a failure.
        if (result.is_null()) {
            co_return std::nullopt;
        }
        if (!result.is_object()) {
            throw std::runtime_error("the public collection is not a map");
        }
        co_return result;
    } catch (...) {
        rethrowWithPrefix("Failed to fetch public collection: ");
    }
}

} // namespace tavrin
