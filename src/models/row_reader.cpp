/*
 * Implements RowReader's typed key reads on one JSON object row. Every read goes through find,
 * which treats absent and null alike. Every wrong type goes through fail, which looks the key up
 * again to report what was there, so a read either returns a checked value or throws FormatError.
 * Integers come in two strictnesses: optionalInt takes only integer JSON numbers inside int, while
 * optionalTruncatedInteger takes any number and cuts it toward zero.
 */
#include "models/row_reader.h"

#include "models/format_error.h"

#include <cmath>
#include <limits>

namespace tavrin {
namespace {

// Only fail calls this, passing nullptr for an absent key; a present null still reaches type_name
// and reads as "null".
std::string_view kindOf(const nlohmann::ordered_json *value) {
    if (value == nullptr) {
        return "nothing";
    }
    return value->type_name();
}

} // namespace

RowReader::RowReader(std::string_view record, const nlohmann::ordered_json &row)
    : m_record(record)
    , m_row(row) {
    // m_record and m_row only refer to the caller's text and row, so both must outlive the reader.
    if (!row.is_object()) {
        throw FormatError(std::string(record) + ": row must be an object (found: " + row.type_name() + ")");
    }
}

const nlohmann::ordered_json *RowReader::find(const char *key) const {
    const auto it = m_row.find(key);
    return it == m_row.end() || it->is_null() ? nullptr : &*it;
}

void RowReader::fail(const char *key, std::string_view expectation) const {
    const auto it = m_row.find(key);
    // Unlike find, this keeps a present null, so the message says "found: null" rather than
    // "found: nothing".
    const nlohmann::ordered_json *value = it == m_row.end() ? nullptr : &*it;
    throw FormatError(std::string(m_record) + ": key '" + key + "' must be " + std::string(expectation) +
                      " (found: " + std::string(kindOf(value)) + ")");
}

std::string RowReader::requiredString(const char *key) const {
    const nlohmann::ordered_json *value = find(key);
    if (value == nullptr || !value->is_string()) {
        fail(key, "a string");
    }
    return value->get<std::string>();
}

std::optional<std::string> RowReader::optionalString(const char *key) const {
    const nlohmann::ordered_json *value = find(key);
    if (value == nullptr) {
        return std::nullopt;
    }
    if (!value->is_string()) {
        fail(key, "a string or null");
    }
    return value->get<std::string>();
}

std::string RowReader::stringOr(const char *key, std::string_view fallback) const {
    return optionalString(key).value_or(std::string(fallback));
}

bool RowReader::boolOr(const char *key, bool fallback) const {
    const nlohmann::ordered_json *value = find(key);
    if (value == nullptr) {
        return fallback;
    }
    if (!value->is_boolean()) {
        fail(key, "a boolean or null");
    }
    return value->get<bool>();
}

std::optional<int> RowReader::optionalInt(const char *key) const {
    const nlohmann::ordered_json *value = find(key);
    if (value == nullptr) {
        return std::nullopt;
    }
    // nlohmann stores parsed non-negative integers as unsigned, so both integer kinds are checked.
    // A float such as 2.0 matches neither and fails.
    if (value->is_number_unsigned()) {
        const auto number = value->get<std::uint64_t>();
        if (number <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())) {
            return static_cast<int>(number);
        }
    } else if (value->is_number_integer()) {
        const auto number = value->get<std::int64_t>();
        if (number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max()) {
            return static_cast<int>(number);
        }
    }
    // Reached for a float, a non-number or an integer outside int, e.g. 3000000000 or -3000000000.
    fail(key, "an integer within 32 bits or null");
}

int RowReader::intOr(const char *key, int fallback) const {
    return optionalInt(key).value_or(fallback);
}

std::optional<std::int64_t> RowReader::optionalTruncatedInteger(const char *key) const {
    const nlohmann::ordered_json *value = find(key);
    if (value == nullptr) {
        return std::nullopt;
    }
    if (value->is_number_unsigned()) {
        const auto number = value->get<std::uint64_t>();
        // Unsigned values above INT64_MAX, e.g. 18446744073709551615, fall through to fail.
        if (number <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            return static_cast<std::int64_t>(number);
        }
    } else if (value->is_number_integer()) {
        return value->get<std::int64_t>();
    } else if (value->is_number_float()) {
        // 2^63 is exactly representable; anything from there on would not fit after the cut.
        constexpr double kBound = 9'223'372'036'854'775'808.0;
        // For example, -2.7 truncates to -2, while 1e19 is at or beyond 2^63 and fails. -2^63
        // itself passes, since the lower test includes it, and NaN and infinities fail on
        // isfinite.
        const double number = std::trunc(value->get<double>());
        if (std::isfinite(number) && number >= -kBound && number < kBound) {
            return static_cast<std::int64_t>(number);
        }
    }
    fail(key, "a number within 64 bits or null");
}

DateTime RowReader::requiredDateTime(const char *key) const {
    // Reuses the optional read, so a present non-text or unparsable value has already thrown
    // there; only an absent or null value reaches fail.
    const std::optional<DateTime> value = optionalDateTime(key);
    if (!value) {
        fail(key, "a date-time text");
    }
    return *value;
}

std::optional<DateTime> RowReader::optionalDateTime(const char *key) const {
    const nlohmann::ordered_json *value = find(key);
    if (value == nullptr) {
        return std::nullopt;
    }
    if (!value->is_string()) {
        fail(key, "a date-time text");
    }
    // Catches the parser's FormatError and rethrows it with the record and key in front, keeping
    // the parser's message after them.
    try {
        return parseDateTime(value->get_ref<const std::string &>());
    } catch (const FormatError &error) {
        throw FormatError(std::string(m_record) + ": key '" + key +
                          "' must be a date-time text: " + error.what());
    }
}

std::vector<std::string> RowReader::stringList(const char *key) const {
    const nlohmann::ordered_json *value = find(key);
    if (value == nullptr) {
        return {};
    }
    if (!value->is_array()) {
        fail(key, "a list of strings or null");
    }
    std::vector<std::string> list;
    list.reserve(value->size());
    for (const auto &element : *value) {
        if (!element.is_string()) {
            // Reports the zero-based index of the first non-text element, since list.size() equals
            // the number of elements already pushed.
            throw FormatError(std::string(m_record) + ": key '" + key +
                              "' must be a list of strings (element " + std::to_string(list.size()) + " is " +
                              element.type_name() + ")");
        }
        list.push_back(element.get<std::string>());
    }
    return list;
}

} // namespace tavrin
