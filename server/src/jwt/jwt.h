#pragma once

#include "http/http_types.h"

#include <QByteArray>
#include <optional>

namespace tavrin::server {

enum class JwtFault { None, Malformed, BadSignature, Expired };

struct JwtCheck {
    JwtFault fault = JwtFault::None;
    Json claims; // an object when fault is None
    int partCount = 0;
    qint64 expiredFor = 0; // seconds past exp, when Expired

    bool ok() const { return fault == JwtFault::None; }
};

// HS256 only: tokens naming any other algorithm (including "none") are refused.
QByteArray signJwt(const Json &claims, const QByteArray &secret);
JwtCheck verifyJwt(const QByteArray &token, const QByteArray &secret, qint64 nowSeconds,
                   qint64 leewaySeconds = 0);

QByteArray base64Url(const QByteArray &data);
std::optional<QByteArray> fromBase64Url(const QByteArray &text);
bool constantTimeEquals(const QByteArray &a, const QByteArray &b);

} // namespace tavrin::server
