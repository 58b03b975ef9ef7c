/*
 * Reads every row of a list query by issuing it repeatedly in chunks of chunkRows and
 * concatenating the arrays. When the query's only order is by id ascending, each chunk after the
 * first asks for ids greater than the last one seen; otherwise it pages by offset. Reading stops
 * at the first chunk shorter than chunkRows.
 */
#include "data/all_rows.h"

#include <stdexcept>

namespace tavrin {

namespace {

using Json = nlohmann::ordered_json;

QCoro::Task<Json> readChunk(RestBuilder request, std::optional<RetryPolicy> retry) {
    if (!retry) {
        Json rows = co_await request.execute();
        co_return rows;
    }
    // Named before the co_await: a capturing lambda built inside it is destroyed twice by g++ 12.
    std::function<QCoro::Task<Json>()> attempt = [request] { return request.execute(); };
    Json rows = co_await withNetworkRetry<Json>(std::move(attempt), std::move(*retry));
    co_return rows;
}

// True only for exactly one order parameter equal to id or id.asc; id.desc or a second sort key
// falls back to offset paging.
bool orderedByIdAlone(const RestBuilder &request) {
    int orders = 0;
    bool byId = false;
    for (const auto &[key, value] : request.request().query.items()) {
        if (key == QLatin1String("order")) {
            ++orders;
            byId = value == QLatin1String("id") || value == QLatin1String("id.asc");
        }
    }
    return orders == 1 && byId;
}

} // namespace

QCoro::Task<Json> readAllRows(RestBuilder request, std::optional<RetryPolicy> retry, qint64 chunkRows) {
    const bool byKey = orderedByIdAlone(request);
    std::optional<QString> afterId;
    Json all = Json::array();
    for (qint64 offset = 0;; offset += chunkRows) {
        RestBuilder chunk = request;
        if (!byKey) {
            chunk.offset(offset);
        } else if (afterId) {
            chunk.gt(QStringLiteral("id"), *afterId);
        }
        chunk.limit(chunkRows);
        Json rows = co_await readChunk(chunk, retry);
        if (!rows.is_array()) {
            throw std::runtime_error("the backend answered a list read with something other than a list");
        }
        const auto received = static_cast<qint64>(rows.size());
        if (byKey && received > 0) {
            const Json &last = rows.back();
            const auto id = last.is_object() ? last.find("id") : last.end();
            if (!last.is_object() || id == last.end() || !id->is_string()) {
                throw std::runtime_error("a row of a list read by id came without its id");
            }
            // The id must be a string, since the next chunk filters on it with gt.
            afterId = QString::fromStdString(id->get<std::string>());
        }
        for (Json &row : rows) {
            all.push_back(std::move(row));
        }
        // With chunkRows 500, 1000 rows take three reads of 500, 500 and 0 rows; the empty one
        // ends the loop.
        if (received < chunkRows) {
            co_return all;
        }
    }
}

} // namespace tavrin
