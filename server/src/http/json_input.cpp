/*
 * Guards JSON that comes from clients. A cheap nesting scan runs before the nlohmann parser, and
 * the helpers build on it to take a JSON object from a request body or a text member from an
 * object.
 */
#include "http/json_input.h"

namespace tavrin::server {

bool jsonDepthWithin(QByteArrayView text, int maxDepth) {
    int depth = 0;
    bool inString = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // A backslash skips the next character, so an escaped quote does not end the string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth)
                return false;
        } else if (c == ']' || c == '}') {
            // The depth is a running count: "[[]]" peaks at 2, and so passes with maxDepth 2.
            --depth;
        }
    }
    return true;
}

std::optional<Json> parseClientJson(QByteArrayView text, int maxDepth) {
    if (!jsonDepthWithin(text, maxDepth))
        return std::nullopt;
    // Exceptions are off, so invalid text gives a discarded value instead of throwing.
    Json json = Json::parse(text.begin(), text.end(), nullptr, false);
    if (json.is_discarded())
        return std::nullopt;
    return json;
}

const std::string *textMember(const Json &object, const char *key) {
    const auto member = object.find(key);
    return member != object.end() && member->is_string() ? member->get_ptr<const std::string *>() : nullptr;
}

std::variant<Json, HttpReply> jsonObjectBody(const QByteArray &body, qint64 maxBytes) {
    // The size is checked first, so an oversized body is neither scanned nor parsed.
    if (body.size() > maxBytes) {
        return jsonReply(413, Json{{"error", "request body too large"}});
    }
    std::optional<Json> parsed = parseClientJson(body);
    if (!parsed || !parsed->is_object()) {
        return jsonReply(400, Json{{"error", "the body must be a JSON object"}});
    }
    return std::move(*parsed);
}

} // namespace tavrin::server
