/*
 * Checks that a request's Authorization header carries the one configured bearer token. Both sides
 * are compared as fixed-length HMAC-SHA256 digests, and failures get a 401 reply with a Bearer
 * challenge.
 */
#include "http/bearer_credential.h"

#include <QMessageAuthenticationCode>

namespace tavrin::server {

bool sameSecret(const QByteArray &given, const QByteArray &expected) {
    const QByteArray key = QByteArrayLiteral("tavrin-service-credential");
    const QByteArray a = QMessageAuthenticationCode::hash(given, key, QCryptographicHash::Sha256);
    const QByteArray b = QMessageAuthenticationCode::hash(expected, key, QCryptographicHash::Sha256);
    unsigned char difference = 0;
    // Both digests are 32 bytes, so the loop inspects every byte whatever the input lengths.
    for (qsizetype i = 0; i < a.size(); ++i) {
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    }
    return difference == 0;
}

bool carriesBearer(const HttpRequest &request, const QString &token) {
    // The header must equal "Bearer " plus the token byte for byte, so "bearer x" or a double
    // space fails.
    return !token.isEmpty() && sameSecret(request.header("authorization"), "Bearer " + token.toUtf8());
}

HttpReply unauthorizedReply() {
    HttpReply reply = jsonReply(401, Json{{"error", "unauthorized"}});
    reply.setHeader("WWW-Authenticate", "Bearer");
    return reply;
}

} // namespace tavrin::server
