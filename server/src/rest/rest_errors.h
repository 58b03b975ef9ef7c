#pragma once

#include "db/pg_connection.h"
#include "http/http_types.h"

#include <optional>

namespace tavrin::server {

// A REST failure in the {code, message, details, hint} shape.
struct RestError {
    int status = 400;
    QByteArray code;
    QString message;
    std::optional<QString> details;
    std::optional<QString> hint;
};

RestError parseError(const QString &message, const QString &details = {});
RestError missingColumn(const QString &relation, const QString &column);
HttpReply restErrorReply(const RestError &error);
// HTTP status and body of a database error; 42501 depends on whether the caller is anonymous.
HttpReply pgErrorReply(const PgError &error, bool anonymous);
int pgErrorStatus(const QByteArray &sqlstate, const QByteArray &message, bool anonymous);

} // namespace tavrin::server
