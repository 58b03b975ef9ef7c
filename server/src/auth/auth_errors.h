#pragma once

#include "http/http_types.h"

#include <QStringList>

namespace tavrin::server {

// An auth failure; rendered in the shape the client's API version asks for.
struct AuthError {
    int status = 400;
    QByteArray code;
    QString message;
    QStringList weakPasswordReasons;
    // OAuth-style {"error","error_description"} body instead of the coded one.
    bool oauthStyle = false;
};

// modernFormat: the request carried "X-Supabase-Api-Version: 2024-01-01" or later.
HttpReply authErrorReply(const AuthError &error, bool modernFormat);
bool wantsModernErrors(const HttpRequest &request);

AuthError validationFailed(const QString &message);

} // namespace tavrin::server
