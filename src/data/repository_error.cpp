#include "data/repository_error.h"

#include <exception>

namespace tavrin {

std::string currentErrorText() {
    try {
        throw;
    } catch (const std::exception &error) {
        return error.what();
    } catch (...) {
        return "Unknown error";
    }
}

void rethrowWithPrefix(std::string_view prefix) {
    throw RepositoryError(std::string(prefix) + currentErrorText());
}

} // namespace tavrin
