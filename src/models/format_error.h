#pragma once

#include <stdexcept>

namespace tavrin {

// Raised when a row or a text does not have the shape a record needs: a missing key, a value of
// another kind, an unreadable date-time. Readers never return half-built records.
class FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace tavrin
