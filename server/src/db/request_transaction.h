#pragma once

#include "db/pg_connection.h"

namespace tavrin::server {

// Who a request runs as inside the database.
struct RequestRole {
    QByteArray role;       // anon, authenticated or service_role
    QByteArray claimsJson; // the verified JWT claims, with "role" set
    QByteArray subject;    // "sub", empty for anon
};

struct RequestContext {
    RequestRole identity;
    QByteArray method;
    QByteArray path;
    QByteArray headersJson = "{}";
};

// Opens the request's transaction and switches to its role with the request settings the
// access rules and auth.* helpers read; everything is local to the transaction.
void beginRequestTransaction(PgConnection &connection, const RequestContext &context, bool readOnly);
// The statements that do it, to send ahead of a request's own in one batch.
std::vector<PgConnection::Step> requestTransactionSteps(const RequestContext &context, bool readOnly);
// Sends a batch that opens a transaction (it starts with requestTransactionSteps). A kept
// statement the session no longer has (or whose result changed shape) fails the batch before
// anything of it took effect; the connection has then forgotten its kept statements, and the
// batch is rolled back and sent once more, prepared afresh.
std::vector<PgRows> execTransactionBatch(PgConnection &connection,
                                         const std::vector<PgConnection::Step> &steps);
// The statement that switches to the request's role and settings. It must run as the server
// (it reads the role's time-out where the request roles have no rights).
PgConnection::Step requestContextStep(const RequestContext &context);
// The same switch inside a transaction that is already open.
void applyRequestContext(PgConnection &connection, const RequestContext &context);
void commit(PgConnection &connection);

} // namespace tavrin::server
