#pragma once

#include "http/http_types.h"

#include <optional>

namespace tavrin::server {

// Deeper JSON than any request of ours needs; it bounds the recursion of everything that
// later walks, copies or prints a parsed value.
constexpr int kMaxJsonDepth = 64;

// JSON that came from a client: nullopt when it is not valid JSON or nests arrays and
// objects deeper than maxDepth.
std::optional<Json> parseClientJson(QByteArrayView text, int maxDepth = kMaxJsonDepth);
// Whether the nesting of arrays and objects in a JSON text stays within maxDepth (strings
// are skipped; the text need not be valid JSON).
bool jsonDepthWithin(QByteArrayView text, int maxDepth);
// The text of an object's member, or null when the member is missing or not text.
const std::string *textMember(const Json &object, const char *key);

} // namespace tavrin::server
