/*
 * Builds a BackendException from a failed REST answer. A JSON object body supplies the message,
 * falling back from "message" to "error" and then to "HTTP <status>", plus code, details and hint.
 * Any other body supplies its trimmed leading text. Every text taken from the body passes through
 * redactSecrets with the caller's secrets before it is stored. jsonText turns one JSON field into
 * such text and is also used when storage errors are parsed.
 */
#include "platform/backend/rest_errors.h"

#include "platform/backend/redaction.h"

#include <nlohmann/json.hpp>

namespace tavrin {

namespace {

// Enough of a non-JSON answer (an HTML error page of a proxy) to tell what happened.
constexpr qsizetype maxRawTextBytes = 300;

std::string fieldText(const nlohmann::ordered_json &object, const char *key) {
    const auto it = object.find(key);
    return it == object.end() ? std::string() : jsonText(*it);
}

} // namespace

std::string jsonText(const nlohmann::ordered_json &value) {
    if (value.is_null()) {
        return {};
    }
    if (value.is_string()) {
        return value.get<std::string>();
    }
    return value.dump();
}

BackendException restErrorFromResponse(int status, const QByteArray &body, const QStringList &secrets) {
    const auto redact = [&secrets](const std::string &text) { return redactSecrets(text, secrets); };
    const nlohmann::ordered_json parsed =
        nlohmann::ordered_json::parse(body.begin(), body.end(), nullptr, false);
    if (parsed.is_object()) {
        std::string message = fieldText(parsed, "message");
        if (message.empty()) {
            message = fieldText(parsed, "error");
        }
        if (message.empty()) {
            message = "HTTP " + std::to_string(status);
        }
        return BackendException(redact(message), status, redact(fieldText(parsed, "code")),
                                redact(fieldText(parsed, "details")), redact(fieldText(parsed, "hint")));
    }
    // Example: a 600-byte HTML page keeps its first 300 bytes after trimming, while a blank body
    // with status 502 gives "HTTP 502".
    const QByteArray raw = body.trimmed().left(maxRawTextBytes);
    std::string message = raw.isEmpty() ? "HTTP " + std::to_string(status) : raw.toStdString();
    return BackendException(redact(message), status);
}

} // namespace tavrin
