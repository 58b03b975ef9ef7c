/*
 * Signs and checks HS256 JSON Web Tokens. signJwt joins a fixed header, the claims and an
 * HMAC-SHA256 signature as unpadded base64url parts. verifyJwt checks the shape, decodes both JSON
 * parts through the depth-limited client parser, requires alg HS256, compares the signature byte
 * by byte over its whole length, and then checks exp with leeway. The first step that fails
 * decides the JwtFault.
 */
#include "jwt/jwt.h"

#include "http/json_input.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <algorithm>

namespace tavrin::server {

QByteArray base64Url(const QByteArray &data) {
    return data.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

std::optional<QByteArray> fromBase64Url(const QByteArray &text) {
    // A character outside the base64url alphabet makes the decode fail instead of being skipped.
    auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::Base64UrlEncoding |
                                                            QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

// After the sizes, every byte pair is compared, so the time taken does not depend on where the
// first difference lies.
bool constantTimeEquals(const QByteArray &a, const QByteArray &b) {
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

namespace {

QByteArray hmac(const QByteArray &data, const QByteArray &secret) {
    return QMessageAuthenticationCode::hash(data, secret, QCryptographicHash::Sha256);
}

std::optional<Json> parseObject(const QByteArray &part) {
    const auto raw = fromBase64Url(part);
    if (!raw)
        return std::nullopt;
    auto json = parseClientJson(*raw);
    if (!json || !json->is_object())
        return std::nullopt;
    return json;
}

} // namespace

QByteArray signJwt(const Json &claims, const QByteArray &secret) {
    const Json header = {{"alg", "HS256"}, {"typ", "JWT"}};
    const QByteArray signingInput = base64Url(toBytes(header)) + '.' + base64Url(toBytes(claims));
    return signingInput + '.' + base64Url(hmac(signingInput, secret));
}

JwtCheck verifyJwt(const QByteArray &token, const QByteArray &secret, qint64 nowSeconds,
                   qint64 leewaySeconds) {
    JwtCheck check;
    const QList<QByteArray> parts = token.split('.');
    // partCount is recorded even when the shape is wrong.
    check.partCount = int(parts.size());
    if (parts.size() != 3) {
        check.fault = JwtFault::Malformed;
        return check;
    }
    const auto header = parseObject(parts[0]);
    const auto claims = parseObject(parts[1]);
    const auto signature = fromBase64Url(parts[2]);
    if (!header || !claims || !signature) {
        check.fault = JwtFault::Malformed;
        return check;
    }
    // The algorithm is checked before the signature. A header naming no algorithm, or another one,
    // is reported as BadSignature.
    const auto alg = header->find("alg");
    if (alg == header->end() || !alg->is_string() || alg->get<std::string>() != "HS256") {
        check.fault = JwtFault::BadSignature;
        return check;
    }
    // The HMAC covers the first two parts as received, not re-encoded from the parsed JSON.
    if (!constantTimeEquals(hmac(parts[0] + '.' + parts[1], secret), *signature)) {
        check.fault = JwtFault::BadSignature;
        return check;
    }
    const auto exp = claims->find("exp");
    if (exp != claims->end()) {
        if (!exp->is_number()) {
            check.fault = JwtFault::Malformed;
            return check;
        }
        // Far-future values are clamped before the conversion, which would overflow.
        const auto expiry = static_cast<qint64>(std::clamp(exp->get<double>(), -1e15, 1e15));
        // Example: with exp 1000 and leeway 30, now 1030 passes, while now 1031 is Expired with
        // expiredFor 31.
        if (nowSeconds > expiry + leewaySeconds) {
            check.fault = JwtFault::Expired;
            check.expiredFor = nowSeconds - expiry;
            return check;
        }
    }
    // A token without exp is accepted with no time limit.
    check.claims = *claims;
    return check;
}

} // namespace tavrin::server
