#include "platform/backend/auth_errors.h"

#include "platform/backend/redaction.h"

#include <nlohmann/json.hpp>

namespace tavrin {

namespace {

constexpr qsizetype maxRawTextBytes = 300;

std::optional<std::string> stringField(const nlohmann::ordered_json &object, const char *key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string() || it->get_ref<const std::string &>().empty()) {
        return std::nullopt;
    }
    return it->get<std::string>();
}

bool hasWeakPasswordReasons(const nlohmann::ordered_json &object) {
    const auto it = object.find("weak_password");
    if (it == object.end() || !it->is_object()) {
        return false;
    }
    const auto reasons = it->find("reasons");
    return reasons != it->end() && reasons->is_array() && !reasons->empty();
}

} // namespace

AuthException authErrorFromResponse(int status, const QByteArray &body, const QStringList &secrets) {
    const nlohmann::ordered_json parsed =
        nlohmann::ordered_json::parse(body.begin(), body.end(), nullptr, false);
    if (!parsed.is_object()) {
        const QByteArray raw = body.trimmed().left(maxRawTextBytes);
        const std::string message = raw.isEmpty() ? "HTTP " + std::to_string(status) : raw.toStdString();
        return AuthException(redactSecrets(message, secrets), status);
    }
    // A string `code` only occurs in the current shape; the older one carries the HTTP status
    // there and the code under error_code. The OAuth shape has no code at all.
    std::optional<std::string> code = stringField(parsed, "code");
    if (!code) {
        code = stringField(parsed, "error_code");
    }
    if (!code && hasWeakPasswordReasons(parsed)) {
        code = "weak_password"; // servers from before the codes still name the reasons
    }
    std::optional<std::string> message;
    for (const char *key : {"msg", "message", "error_description", "error"}) {
        message = stringField(parsed, key);
        if (message) {
            break;
        }
    }
    return AuthException(redactSecrets(message.value_or("HTTP " + std::to_string(status)), secrets), status,
                         std::move(code));
}

bool isRetryableAuthStatus(int status) {
    return (status >= 500 && status <= 504) || (status >= 520 && status <= 530);
}

} // namespace tavrin
