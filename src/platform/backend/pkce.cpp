/*
 * Makes a PKCE verifier from system-random bytes and its S256 challenge, both base64url without
 * padding.
 */
#include "platform/backend/pkce.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QRandomGenerator>
#include <array>

namespace tavrin {

QString generateCodeVerifier() {
    std::array<quint32, 8> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    // 8 words of 4 bytes give 32 bytes, which encode to 43 base64url characters without padding.
    const QByteArray bytes(reinterpret_cast<const char *>(words.data()), qsizetype(sizeof(words)));
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString codeChallengeS256(const QString &verifier) {
    // The verifier is base64url ASCII, so toLatin1 loses nothing. The 32-byte digest again encodes
    // to 43 characters.
    const QByteArray hash = QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256);
    return QString::fromLatin1(hash.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

} // namespace tavrin
