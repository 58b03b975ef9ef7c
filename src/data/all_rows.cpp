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

} // namespace

QCoro::Task<Json> readAllRows(RestBuilder request, std::optional<RetryPolicy> retry, qint64 chunkRows) {
    Json all = Json::array();
    for (qint64 offset = 0;; offset += chunkRows) {
        request.offset(offset).limit(chunkRows);
        Json rows = co_await readChunk(request, retry);
        if (!rows.is_array()) {
            throw std::runtime_error("the backend answered a list read with something other than a list");
        }
        const auto received = static_cast<qint64>(rows.size());
        for (Json &row : rows) {
            all.push_back(std::move(row));
        }
        if (received < chunkRows) {
            co_return all;
        }
    }
}

} // namespace tavrin
