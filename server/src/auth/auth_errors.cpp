/*
 * Builds HTTP error replies for auth failures in one of three JSON shapes: OAuth-style error and
 * error_description, the newer code and message shape for clients that send an API version of
 * 2024-01-01 or later, or the older shape.
 */
#include "auth/auth_errors.h"

namespace tavrin::server {

bool wantsModernErrors(const HttpRequest &request) {
    // A missing header or any value not exactly ten characters long selects the older format.
    const QByteArray version = request.header("x-supabase-api-version").trimmed();
    // Versions are dates; they compare as text.
    return version.size() == 10 && version >= "2024-01-01";
}

AuthError validationFailed(const QString &message) {
    return AuthError{400, "validation_failed", message, {}, false};
}

HttpReply authErrorReply(const AuthError &error, bool modernFormat) {
    Json body;
    if (error.oauthStyle) {
        body = Json{{"error", error.code.toStdString()}, {"error_description", error.message.toStdString()}};
    } else if (modernFormat) {
        body = Json{{"code", error.code.toStdString()}, {"message", error.message.toStdString()}};
    } else {
        // In the older shape "code" holds the numeric HTTP status, and the text code moves to
        // "error_code".
        body = Json{{"code", error.status},
                    {"error_code", error.code.toStdString()},
                    {"msg", error.message.toStdString()}};
    }
    // Weak-password reasons are added in every shape, the OAuth-style one included.
    if (!error.weakPasswordReasons.isEmpty()) {
        Json reasons = Json::array();
        for (const QString &r : error.weakPasswordReasons)
            reasons.push_back(r.toStdString());
        body["weak_password"] = Json{{"reasons", reasons}};
    }
    HttpReply reply = jsonReply(error.status, body);
    if (modernFormat)
        reply.setHeader("X-Supabase-Api-Version", "2024-01-01");
    // OAuth-style replies carry no x-sb-error-code header.
    if (!error.oauthStyle)
        reply.setHeader("x-sb-error-code", error.code);
    return reply;
}

} // namespace tavrin::server
