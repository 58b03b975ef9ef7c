/*
 * Builds and runs the statements that open a request's transaction and put it under the request's
 * role and settings. requestTransactionSteps pairs a BEGIN with requestContextStep, whose single
 * SELECT sets each value with set_config(..., true) so it lasts only until the transaction ends.
 * execTransactionBatch sends such batches and retries once after a stale kept statement.
 */
#include "db/request_transaction.h"

namespace tavrin::server {

PgConnection::Step requestContextStep(const RequestContext &context) {
    // The role's own statement time-out first, while still reading as the server.
    return {"SELECT set_config('statement_timeout', private.role_statement_timeout($1), true), "
            "set_config('search_path', 'public, extensions', true), "
            "set_config('role', $1, true), "
            "set_config('request.jwt.claims', $2, true), "
            "set_config('request.method', $3, true), "
            "set_config('request.path', $4, true), "
            "set_config('request.headers', $5, true)",
            {context.identity.role, context.identity.claimsJson, context.method, context.path,
             context.headersJson},
            true};
}

std::vector<PgConnection::Step> requestTransactionSteps(const RequestContext &context, bool readOnly) {
    // The BEGIN step leaves reusable at its default of false, so transaction control is never
    // prepared.
    return {{readOnly ? QByteArrayLiteral("BEGIN ISOLATION LEVEL READ COMMITTED READ ONLY")
                      : QByteArrayLiteral("BEGIN ISOLATION LEVEL READ COMMITTED"),
             {}},
            requestContextStep(context)};
}

std::vector<PgRows> execTransactionBatch(PgConnection &connection,
                                         const std::vector<PgConnection::Step> &steps) {
    try {
        return connection.execPipeline(steps);
    } catch (const PgError &e) {
        if (!PgConnection::isStaleStatement(e))
            throw;
        // The failed batch may have left an aborted transaction open; rolling back makes the
        // resent BEGIN start clean. A second failure propagates.
        connection.rollbackQuietly();
        return connection.execPipeline(steps);
    }
}

void beginRequestTransaction(PgConnection &connection, const RequestContext &context, bool readOnly) {
    execTransactionBatch(connection, requestTransactionSteps(context, readOnly));
}

void applyRequestContext(PgConnection &connection, const RequestContext &context) {
    const PgConnection::Step step = requestContextStep(context);
    // Runs as an unnamed statement through exec, never as a kept one.
    connection.exec(step.sql, step.params);
}

void commit(PgConnection &connection) {
    connection.exec("COMMIT");
}

} // namespace tavrin::server
