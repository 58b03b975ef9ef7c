#pragma once

// Reads that want every matching row. The backend cuts any answer at its row cap (1000 rows on
// the hosted service) without saying so, so such a read goes in chunks until a chunk comes back
// short. The request must carry an order that is total (ending in a unique column), or rows
// could repeat or go missing between chunks.
//
// A read ordered by the id alone (its rows must carry the id) goes by key: each chunk asks for
// the ids after the last one of the chunk before, a range of the id index, instead of skipping
// again over every row already read. Any other order goes by offset.

#include "data/retry/network_retry.h"
#include "platform/backend/rest_builder.h"

#include <nlohmann/json.hpp>
#include <optional>

namespace tavrin {

// Not above the hosted service's row cap: a chunk cut by the cap would look like the last one.
inline constexpr qint64 kAllRowsChunk = 1000;

// The rows of every chunk, in order. With `retry`, each chunk runs through withNetworkRetry.
QCoro::Task<nlohmann::ordered_json> readAllRows(RestBuilder request,
                                                std::optional<RetryPolicy> retry = std::nullopt,
                                                qint64 chunkRows = kAllRowsChunk);

} // namespace tavrin
