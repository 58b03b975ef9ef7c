#pragma once

#include "db/request_transaction.h"
#include "rest/catalog.h"
#include "rest/rest_request.h"

namespace tavrin::server {

struct Statement {
    QByteArray sql;
    PgParams params;
    // Returns one row (row count, JSON text[, newly inserted rows]) instead of a plain command.
    bool producesBody = false;
};

// Everything a REST request does in the database, built on the event loop and run as one
// transaction on a worker.
struct RestPlan {
    enum class Body { Array, Object, Scalar, None };
    RequestContext context;
    bool readOnly = false;
    std::vector<Statement> statements;
    std::optional<Statement> count;
    Body body = Body::Array;
    bool singleObject = false;
    bool rollback = false;
    bool wantsRepresentation = false;
};

struct RestOutcome {
    qint64 rows = 0;
    qint64 inserted = 0;
    QByteArray body;
    std::optional<qint64> total;
    bool singularFailure = false;
};

// payload: the parsed request body (null for reads); rawBody is used as it is when possible;
// role: the database role the request runs as (its read rules shape ordered page reads).
Parsed<RestPlan> planRestCall(const RestCall &call, const Catalog &catalog, const Json &payload,
                              const QByteArray &rawBody, const QByteArray &role);
// Runs on a worker thread.
RestOutcome executeRestPlan(PgConnection &connection, const RestPlan &plan);

} // namespace tavrin::server
