/*
 * Reads exception texts by rethrowing them: a std::exception gives its what(), anything else
 * "Unknown error".
 */
#include "data/repository_error.h"

#include <exception>

namespace tavrin {

std::string currentErrorText() {
    try {
        // A bare throw needs an exception being handled; outside a handler it ends the program.
        throw;
    } catch (const std::exception &error) {
        return error.what();
    } catch (...) {
        return "Unknown error";
    }
}

std::string errorText(const std::exception_ptr &failure) {
    try {
        std::rethrow_exception(failure);
    } catch (...) {
        return currentErrorText();
    }
}

void rethrowWithPrefix(std::string_view prefix) {
    throw RepositoryError(std::string(prefix) + currentErrorText());
}

} // namespace tavrin
