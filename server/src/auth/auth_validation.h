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

// Whether a redirect target may be used: an http(s) address on the site's host, or a match
// of an allow-list entry. In an entry "*" matches within one host label
// or path segment and "**" across them; scheme, host and port are compared apart from the
// path, so nothing after the host can pass for it.
bool redirectAllowed(const QString &url, const QString &siteUrl, const QStringList &allowList);
// Text the database would cut short: it stops at the first NUL character.
bool hasNul(const QString &text);

QByteArray randomToken(int bytes);
QByteArray sha256Hex(const QByteArray &data);

} // namespace tavrin::server
