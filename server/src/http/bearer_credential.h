#pragma once

// The bearer credential check of the local services beside the backend (the AI service and the
// document converter): each takes one fixed token from its settings.

#include "http/http_types.h"

#include <QByteArray>
#include <QString>

namespace tavrin::server {

// Compares without leaking through timing how much of the credential matched: both sides are
// hashed first, so the comparison always runs over the same number of bytes.
bool sameSecret(const QByteArray &given, const QByteArray &expected);

// Whether the request's Authorization header is "Bearer <token>"; an empty token admits nobody.
bool carriesBearer(const HttpRequest &request, const QString &token);

// The 401 answer for a request without the right credential.
HttpReply unauthorizedReply();

} // namespace tavrin::server
