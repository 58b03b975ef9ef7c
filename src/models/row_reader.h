#pragma once

#include "models/date_time.h"
#include "models/enum_names.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin {

// Reads the keys of one JSON row for a record reader. Every failure is a FormatError naming the
// record and the key, e.g. "Card: key 'id' must be a string (found: number)"; absent and null
// are treated alike.
class RowReader {
public:
    // Throws FormatError when the row is not a JSON object.
    RowReader(std::string_view record, const nlohmann::ordered_json &row);

    std::string requiredString(const char *key) const;
    std::optional<std::string> optionalString(const char *key) const;
    std::string stringOr(const char *key, std::string_view fallback) const;

    bool boolOr(const char *key, bool fallback) const;

    // Integer JSON numbers only; a fraction or a value outside the int range is a failure.
    int intOr(const char *key, int fallback) const;
    std::optional<int> optionalInt(const char *key) const;
    // Any JSON number, cut toward zero; NaN, infinities and values beyond 64 bits are failures.
    std::optional<std::int64_t> optionalTruncatedInteger(const char *key) const;

    DateTime requiredDateTime(const char *key) const;
    std::optional<DateTime> optionalDateTime(const char *key) const;

    // A list of strings; absent or null gives an empty list.
    std::vector<std::string> stringList(const char *key) const;

    // The value when present and not null.
    const nlohmann::ordered_json *find(const char *key) const;

    // Enum keys never fail: a value that is not one of the names gives the fallback.
    template <typename Enum, std::size_t N>
    Enum enumOr(const char *key, const EnumNames<Enum, N> &names, Enum fallback) const {
        const nlohmann::ordered_json *value = find(key);
        if (value == nullptr || !value->is_string()) {
            return fallback;
        }
        return names.byName(value->get_ref<const std::string &>()).value_or(fallback);
    }

    [[noreturn]] void fail(const char *key, std::string_view expectation) const;

private:
    std::string_view m_record;
    const nlohmann::ordered_json &m_row;
};

} // namespace tavrin
