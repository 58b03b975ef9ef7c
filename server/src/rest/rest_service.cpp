/*
 * Serves /rest/v1 requests as a coroutine. handle first checks the API key, the schema profile,
 * the caller's token, the method and the path shape. It then reads the request into a RestCall,
 * parses the JSON body of POST and PATCH, and builds a RestPlan, from planRpc for a resolved
 * procedure or from planRestCall for a table. The plan is copied into a job that runs on a pool
 * connection once the caller has a fair-share turn. The outcome becomes status, Content-Range and
 * body, with reads and procedure calls handled apart from table writes.
 */
#include "rest/rest_service.h"

#include "http/json_input.h"
#include "rest/rest_errors.h"
#include "rest/rest_plan.h"
#include "rest/rest_request.h"
#include "rest/rpc_plan.h"

namespace tavrin::server {

namespace {

// Builds a 401 PGRST301 reply whose message depends on the fault, and repeats that message in the
// WWW-Authenticate header. The None case covers a caller with no role even though the check
// recorded no fault.
HttpReply jwtFailure(const JwtCheck &check) {
    QString message;
    switch (check.fault) {
    case JwtFault::Expired:
        message = QStringLiteral("JWT expired");
        break;
    case JwtFault::BadSignature:
        message = QStringLiteral("JWSError JWSInvalidSignature");
        break;
    case JwtFault::Malformed:
        // Three parts means the token has the right shape but its content could not be decoded;
        // any other count is reported with the number found.
        message = check.partCount == 3
                      ? QStringLiteral("JWSError (CompactDecodeError Invalid JSON in JWT)")
                      : QStringLiteral(
                            "JWSError (CompactDecodeError Invalid number of parts: Expected 3 parts; got %1)")
                            .arg(check.partCount);
        break;
    case JwtFault::None:
        message = QStringLiteral("JWT role is not allowed");
        break;
    }
    HttpReply reply = restErrorReply(RestError{401, "PGRST301", message, std::nullopt, std::nullopt});
    reply.setHeader("WWW-Authenticate",
                    "Bearer error=\"invalid_token\", error_description=\"" + message.toUtf8() + "\"");
    return reply;
}

QByteArray contentRange(qint64 offset, qint64 rows, std::optional<qint64> total) {
    const QByteArray totalText = total ? QByteArray::number(*total) : QByteArray("*");
    if (rows <= 0)
        return "*/" + totalText;
    return QByteArray::number(offset) + '-' + QByteArray::number(offset + rows - 1) + '/' + totalText;
}

template <typename T> const RestError *errorOf(const Parsed<T> &parsed) {
    return std::get_if<RestError>(&parsed);
}

} // namespace

// Cookies are left out of the JSON handed to the request context. A later header with the same
// name overwrites an earlier one.
QByteArray headersJson(const HttpRequest &request) {
    Json headers = Json::object();
    for (const auto &[name, value] : request.headers)
        if (name != "cookie")
            headers[name.toStdString()] = value.toStdString();
    return toBytes(headers);
}

// A request with no bearer token runs as the anonymous role without any verification. Otherwise a
// role is set only when verification succeeds, so an empty role tells handle to answer with
// jwtFailure.
CallerCheck identifyCaller(const ApiGateway &gateway, const HttpRequest &request) {
    CallerCheck out;
    const QByteArray token = gateway.bearerToken(request);
    if (token.isEmpty()) {
        out.role = ApiGateway::anonymousRole();
        return out;
    }
    out.jwt = gateway.verify(token, 30);
    if (out.jwt.ok())
        out.role = ApiGateway::roleFromClaims(out.jwt.claims);
    return out;
}

RestService::RestService(const ServerConfig &config, const ApiGateway &gateway, PgPool &pool,
                         const CatalogStore &catalog)
    : m_maxRows(config.maxRows)
    , m_gateway(gateway)
    , m_pool(pool)
    , m_catalog(catalog)
    , m_share(config.userPoolShare) {}

QCoro::Task<HttpReply> RestService::handle(HttpRequest request, QString subPath) {
    if (auto refusal = m_gateway.checkApiKey(request))
        co_return *refusal;
    // GET reads the schema from Accept-Profile and other methods from Content-Profile. Only an
    // absent header or "public" is allowed.
    const QByteArray profile =
        request.method == "GET" ? request.header("accept-profile") : request.header("content-profile");
    if (!profile.isEmpty() && profile != "public")
        co_return restErrorReply(RestError{406, "PGRST106",
                                           QStringLiteral("The schema must be one of the following: public"),
                                           std::nullopt, std::nullopt});
    const CallerCheck caller = identifyCaller(m_gateway, request);
    if (!caller.role)
        co_return jwtFailure(caller.jwt);
    const RequestRole role = *caller.role;

    // Procedures accept only GET and POST, and tables accept GET, POST, PATCH and DELETE. An empty
    // path, or a table path that holds a slash, gets 404. Procedure paths may hold slashes.
    const bool isRpc = subPath.startsWith(QLatin1String("rpc/"));
    if (isRpc && request.method != "GET" && request.method != "POST")
        co_return restErrorReply(RestError{
            405, "PGRST101",
            QStringLiteral("Cannot use the %1 method on RPC").arg(QString::fromLatin1(request.method)),
            std::nullopt, std::nullopt});
    if (!isRpc && request.method != "GET" && request.method != "POST" && request.method != "PATCH" &&
        request.method != "DELETE")
        co_return restErrorReply(
            RestError{405, "PGRST117",
                      QStringLiteral("Unsupported HTTP method: ") + QString::fromLatin1(request.method),
                      std::nullopt, std::nullopt});
    if (subPath.isEmpty() || (subPath.contains(QLatin1Char('/')) && !isRpc))
        co_return restErrorReply(RestError{404, "PGRST125",
                                           QStringLiteral("Invalid path specified in request URL"),
                                           std::nullopt, std::nullopt});

    // The shared_ptr keeps this catalog alive for the whole request.
    const std::shared_ptr<const Catalog> catalog = m_catalog.get();
    // Argument names are collected from every procedure with this name, so readRestCall can tell
    // query arguments apart from filters.
    std::set<QString> argNames;
    if (isRpc)
        for (const FunctionInfo *f : catalog->functions(subPath.mid(4)))
            for (const FunctionArg &a : f->args)
                argNames.insert(a.name);

    auto parsedCall = readRestCall(request, subPath, argNames, m_maxRows);
    if (const auto *e = errorOf(parsedCall))
        co_return restErrorReply(*e);
    const RestCall call = std::get<RestCall>(std::move(parsedCall));

    Json payload;
    if (request.method == "POST" || request.method == "PATCH") {
        // An empty body on a procedure POST means no arguments. An empty body on a table write is
        // an error, as is invalid JSON, and the error detail says when nesting passes
        // kMaxJsonDepth.
        const bool empty = request.body.trimmed().isEmpty();
        if (empty && isRpc) {
            payload = Json::object();
        } else {
            auto parsed = parseClientJson(request.body);
            if (!parsed || empty)
                co_return restErrorReply(RestError{
                    400, "PGRST102", QStringLiteral("Empty or invalid json"),
                    jsonDepthWithin(request.body, kMaxJsonDepth)
                        ? std::nullopt
                        : std::optional<QString>(QStringLiteral("JSON nests deeper than 64 levels")),
                    std::nullopt});
            payload = std::move(*parsed);
        }
    }

    // Starts as a default error; each branch below replaces it with a plan or a real error.
    Parsed<RestPlan> parsedPlan = RestError{};
    if (isRpc) {
        Json args = Json::object();
        // GET arguments arrive as JSON strings from the query. POST needs a JSON object, so an
        // array or a scalar body is refused. The key names then choose the overload.
        if (request.method == "GET") {
            for (const auto &[k, v] : call.queryArgs)
                args[k.toStdString()] = v.toStdString();
        } else if (payload.is_object()) {
            args = payload;
        } else {
            co_return restErrorReply(RestError{400, "PGRST102", QStringLiteral("Empty or invalid json"),
                                               std::nullopt, std::nullopt});
        }
        std::vector<QString> keys;
        for (const auto &item : args.items())
            keys.push_back(QString::fromStdString(item.key()));
        auto function = resolveFunction(*catalog, call.name, keys);
        if (const auto *e = errorOf(function))
            co_return restErrorReply(*e);
        parsedPlan = planRpc(call, *std::get<const FunctionInfo *>(function), args);
    } else {
        parsedPlan = planRestCall(call, *catalog, payload, request.body, role.role);
    }
    if (const auto *e = errorOf(parsedPlan))
        co_return restErrorReply(*e);
    RestPlan plan = std::get<RestPlan>(std::move(parsedPlan));
    // The context is filled only after planning and carries the path as "/" plus subPath.
    plan.context =
        RequestContext{role, request.method, (QStringLiteral("/") + subPath).toUtf8(), headersJson(request)};

    // The lambda captures the plan by value, so the worker thread uses its own copy, not this
    // coroutine frame.
    std::function<RestOutcome(PgConnection &)> job = [plan](PgConnection &c) {
        return executeRestPlan(c, plan);
    };
    // Signed-in callers by account, anonymous ones by address; the service key is the
    // server's own programs and waits for no one.
    const QByteArray shareKey =
        role.subject.isEmpty() ? "address:" + request.peer.toUtf8() : "user:" + role.subject;
    auto turn = std::make_unique<UserShare::Turn>(m_share, shareKey);
    if (role.role != "service_role")
        co_await turn->enter();
    const DbResult<RestOutcome> result = co_await m_pool.run<RestOutcome>(std::move(job), request.cancel);
    turn.reset();
    const bool anonymous = role.role == "anon";
    // Whether the caller was anonymous is passed on so pgErrorReply can shape its error.
    if (result.error)
        co_return pgErrorReply(*result.error, anonymous);
    const RestOutcome &out = *result.value;
    // Asking for one object when the result has any other row count gives 406, and the detail
    // reports the count.
    if (out.singularFailure)
        co_return restErrorReply(RestError{
            406, "PGRST116", QStringLiteral("JSON object requested, multiple (or no) rows returned"),
            QStringLiteral("The result contains %1 rows").arg(out.rows), std::nullopt});

    HttpReply reply;
    const QByteArray contentType = call.singleObject
                                       ? QByteArrayLiteral("application/vnd.pgrst.object+json; charset=utf-8")
                                       : QByteArrayLiteral("application/json; charset=utf-8");
    if (!call.prefer.applied.isEmpty())
        reply.setHeader("Preference-Applied", call.prefer.applied.join(", "));
    // Every procedure call is answered as a read, even when it uses POST.
    const bool isRead = request.method == "GET" || isRpc;
    if (isRead) {
        // Procedures that return nothing answer 204 with no body.
        if (plan.body == RestPlan::Body::None) {
            reply.status = 204;
            co_return reply;
        }
        reply.status = 200;
        if (out.total) {
            // An offset past the total gives 416; an offset equal to the total is allowed and
            // gives an empty page. Example: total 42, offset 40, 2 rows gives 206, because 2 < 42,
            // and Content-Range "40-41/42".
            if (call.offset > *out.total) {
                co_return restErrorReply(
                    RestError{416, "PGRST103", QStringLiteral("Requested range not satisfiable"),
                              QStringLiteral("An offset of %1 was requested, but there are only %2 rows.")
                                  .arg(call.offset)
                                  .arg(*out.total),
                              std::nullopt});
            }
            if (out.rows < *out.total)
                reply.status = 206;
        }
        reply.setHeader("Content-Range", contentRange(call.offset, out.rows, out.total));
        reply.setHeader("Content-Type", contentType);
        reply.body = out.body;
        co_return reply;
    }

    // For writes, the reported total is the number of affected rows, not the result of a separate
    // count.
    const std::optional<qint64> total = call.prefer.count ? std::optional<qint64>(out.rows) : std::nullopt;
    if (request.method == "POST") {
        const bool merged = call.prefer.resolution == Preferences::Resolution::MergeDuplicates;
        // A POST answers 200 only when it merges duplicates, returns representation, and every
        // returned row was updated (none inserted). Otherwise it answers 201.
        reply.status = (merged && plan.wantsRepresentation && out.rows > 0 && out.inserted == 0) ? 200 : 201;
        reply.setHeader("Content-Range", "*/" + (total ? QByteArray::number(*total) : QByteArray("*")));
    } else if (request.method == "PATCH") {
        reply.status = plan.wantsRepresentation ? 200 : 204;
        reply.setHeader("Content-Range", out.rows > 0
                                             ? "0-" + QByteArray::number(out.rows - 1) + "/" +
                                                   (total ? QByteArray::number(*total) : QByteArray("*"))
                                             : QByteArray("*/*"));
    } else {
        reply.status = plan.wantsRepresentation ? 200 : 204;
        reply.setHeader("Content-Range", "*/" + (total ? QByteArray::number(*total) : QByteArray("*")));
    }
    // An empty body is replaced by null for a single object and by [] otherwise.
    if (plan.wantsRepresentation) {
        reply.setHeader("Content-Type", contentType);
        reply.body =
            out.body.isEmpty() ? (call.singleObject ? QByteArray("null") : QByteArray("[]")) : out.body;
    }
    co_return reply;
}

} // namespace tavrin::server
