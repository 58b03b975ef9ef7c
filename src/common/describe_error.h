#pragma once

// The one Russian sentence a screen shows for a caught error: network failures read as a single
// no-connection sentence, auth failures with a known code get their own sentence, and anything
// else gets the caller's wording so that every action keeps its own message.

#include <QString>
#include <exception>

namespace tavrin {

// The sentence every network failure reads as.
QString noConnectionMessage();

// The sentence of a write the backend's row rules refused in full (its text carries "refused by
// the row rules", whatever prefix it got).
QString refusedWriteMessage();
// The sentence of a write on `named` cards of which `refused` were refused.
QString refusedCardsMessage(int refused, int named);

// `error` may be null: the fallback is returned then, as for every error no rule knows.
QString describeError(const std::exception *error, const QString &fallback);
QString describeError(const std::exception &error, const QString &fallback);
// For a `catch (...)` site. A null pointer, or a thrown value that is not a std::exception (it has
// no text to look at), gives the fallback.
QString describeError(const std::exception_ptr &error, const QString &fallback);

} // namespace tavrin
