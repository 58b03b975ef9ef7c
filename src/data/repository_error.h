#pragma once

// The failure every repository operation throws: an English description of the failed action
// followed by the cause's own text ("Failed to fetch bookmarks: " + cause). The cause's words
// stay in the text, so a network failure wrapped here still reads as one (describeError).

#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tavrin {

class RepositoryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The text of the exception in flight; call only inside a handler.
std::string currentErrorText();

// The text of a stored failure, as the list states show it.
std::string errorText(const std::exception_ptr &failure);

// Throws a RepositoryError with `prefix` and the text of the exception in flight; call only
// inside a handler.
[[noreturn]] void rethrowWithPrefix(std::string_view prefix);

} // namespace tavrin
