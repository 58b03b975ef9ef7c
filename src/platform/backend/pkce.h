#pragma once

// Proof Key for Code Exchange (RFC 7636, method S256) for the e-mail link flows: the client keeps
// a random verifier and sends only its hash; whoever later exchanges the code must know the
// verifier.

#include <QString>

namespace tavrin {

// 43 characters of base64url (32 random bytes from the system's generator).
QString generateCodeVerifier();

// BASE64URL-NOPAD(SHA-256(ASCII(verifier))).
QString codeChallengeS256(const QString &verifier);

} // namespace tavrin
