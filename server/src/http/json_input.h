#pragma once

#include "http/http_types.h"

#include <optional>
#include <variant>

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
// A request body that must be a JSON object of at most maxBytes: the object, or the refusal to
// answer (413 when larger, 400 when not such an object), with a JSON error.
std::variant<Json, HttpReply> jsonObjectBody(const QByteArray &body, qint64 maxBytes);
// The text of an object's member, or null when the member is missing or not text.
const std::string *textMember(const Json &object, const char *key);

} // namespace tavrin::server
