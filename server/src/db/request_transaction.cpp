#include "db/request_transaction.h"

namespace tavrin::server {

void beginRequestTransaction(PgConnection &connection, const RequestContext &context, bool readOnly) {
    connection.exec(readOnly ? QByteArrayLiteral("BEGIN ISOLATION LEVEL READ COMMITTED READ ONLY")
                             : QByteArrayLiteral("BEGIN ISOLATION LEVEL READ COMMITTED"));
    applyRequestContext(connection, context);
}

void applyRequestContext(PgConnection &connection, const RequestContext &context) {
    // The role's own statement time-out first, while still reading as the server.
    connection.exec("SELECT set_config('statement_timeout', private.role_statement_timeout($1), true), "
                    "set_config('search_path', 'public, extensions', true), "
                    "set_config('role', $1, true), "
                    "set_config('request.jwt.claims', $2, true), "
                    "set_config('request.method', $3, true), "
                    "set_config('request.path', $4, true), "
                    "set_config('request.headers', $5, true)",
                    {context.identity.role, context.identity.claimsJson, context.method, context.path,
                     context.headersJson});
}

void commit(PgConnection &connection) {
    connection.exec("COMMIT");
}

} // namespace tavrin::server
