#pragma once

#include "auth/auth_errors.h"

#include <optional>

namespace tavrin::server {

// Lower-cased address, or the validation failure.
std::variant<QString, AuthError> normaliseEmail(const QString &email);
std::optional<AuthError> checkNewPassword(const QString &password);

struct PkceRequest {
    QString challenge;
    QString method; // "s256" or "plain"
};
// Both fields or neither; nullopt in the first member means "no PKCE".
std::variant<std::optional<PkceRequest>, AuthError> readPkce(const Json &body);
bool verifierMatches(const QString &verifier, const QString &challenge, const QString &method);

// Whether a redirect target may be used: any http(s) URL when the allow-list is empty,
// otherwise one matching an entry ('*' matches any run of characters).
bool redirectAllowed(const QString &url, const QStringList &allowList);

QByteArray randomToken(int bytes);
QByteArray sha256Hex(const QByteArray &data);

} // namespace tavrin::server
