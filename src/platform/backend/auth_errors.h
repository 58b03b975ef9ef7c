#pragma once

// Error answers of the auth service in its three shapes:
//   {"code":"invalid_credentials","message":"..."}            (API version 2024-01-01 and later)
//   {"code":400,"error_code":"invalid_credentials","msg":"..."} (older API version)
//   {"error":"invalid_request","error_description":"..."}       (OAuth style)

#include "platform/backend/backend_errors.h"

#include <QByteArray>
#include <QStringList>

namespace tavrin {

// The API version this client speaks; it selects the first shape.
inline constexpr const char *authApiVersion = "2024-01-01";

// `secrets` are redacted from the message.
AuthException authErrorFromResponse(int status, const QByteArray &body, const QStringList &secrets = {});

// Whether the failure says nothing about the credentials themselves, so that a stored session is
// kept: a transport failure, or a server answer of the 5xx family that proxies give (500-504,
// 520-530).
bool isRetryableAuthStatus(int status);

} // namespace tavrin
