#pragma once

#include "models/date_time.h"

#include <nlohmann/json.hpp>
#include <optional>

namespace tavrin {

// Write maps send none as null, so that an update clears the column.
template <typename T> nlohmann::ordered_json jsonOrNull(const std::optional<T> &value) {
    return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
}

inline nlohmann::ordered_json jsonOrNull(const std::optional<DateTime> &value) {
    return value ? nlohmann::ordered_json(formatDateTime(*value)) : nlohmann::ordered_json(nullptr);
}

} // namespace tavrin
