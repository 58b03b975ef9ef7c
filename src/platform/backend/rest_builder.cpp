/*
 * Builds REST calls step by step and runs them through a BackendClient. Each RestBuilder method
 * changes the one RestRequest it holds and returns the builder, so calls chain: write methods set
 * the kind and body, while filters, order and paging go into the query. The run methods copy the
 * request into a coroutine that awaits sendRest, so the task keeps its own copy of the request but
 * still uses the client pointer. toCall turns a request into method, URL, headers and body, and
 * maybeSingleRow reduces a row list to at most one row.
 */
#include "platform/backend/rest_builder.h"

#include "platform/backend/backend_client.h"
#include "platform/backend/backend_errors.h"

#include <set>

namespace tavrin {

namespace {

using Json = nlohmann::ordered_json;

// The union of the keys of a bulk payload, each double-quoted, in first-seen order: with it the
// server accepts rows whose key sets differ.
QString columnsOf(const Json &rows) {
    // Non-object entries add nothing, and the set keeps a key shared by several rows to its first
    // position, e.g. [{"a":1},{"b":2,"a":3}] gives "a","b".
    QStringList columns;
    std::set<std::string> seen;
    for (const Json &row : rows) {
        if (!row.is_object()) {
            continue;
        }
        for (const auto &item : row.items()) {
            if (seen.insert(item.key()).second) {
                columns.append(u'"' + QString::fromStdString(item.key()) + u'"');
            }
        }
    }
    return columns.join(u',');
}

// The request is taken by value, so the coroutine frame owns its copy after the calling builder
// method returns.
QCoro::Task<Json> run(BackendClient *client, RestRequest request, RestRequest::Shape shape) {
    Json result = co_await client->sendRest(std::move(request), shape);
    co_return result;
}

QCoro::Task<std::optional<Json>> runMaybeSingle(BackendClient *client, RestRequest request) {
    // Asks for plain rows rather than the object shape, so zero rows arrive as an empty array that
    // maybeSingleRow turns into none.
    const Json rows = co_await client->sendRest(std::move(request), RestRequest::Shape::Rows);
    co_return maybeSingleRow(rows);
}

} // namespace

BackendCall RestRequest::toCall(const BackendConfig &config, Shape shape) const {
    BackendCall call;
    QStringList prefer;
    switch (kind) {
    case Kind::Read:
        call.method = QByteArrayLiteral("GET");
        break;
    case Kind::Insert:
    case Kind::Upsert:
        call.method = QByteArrayLiteral("POST");
        break;
    case Kind::Update:
        call.method = QByteArrayLiteral("PATCH");
        break;
    case Kind::Delete:
        call.method = QByteArrayLiteral("DELETE");
        break;
    case Kind::Rpc:
        call.method = QByteArrayLiteral("POST");
        break;
    }
    // Only an upsert gets a resolution preference: ignore-duplicates when ignoreDuplicates is set,
    // merge-duplicates otherwise.
    if (kind == Kind::Upsert) {
        prefer.append(ignoreDuplicates ? QStringLiteral("resolution=ignore-duplicates")
                                       : QStringLiteral("resolution=merge-duplicates"));
    }
    if (returnRepresentation) {
        prefer.append(QStringLiteral("return=representation"));
    }
    if (missingDefault) {
        prefer.append(QStringLiteral("missing=default"));
    }
    // Procedures sit under rpc/, and the resource name is percent-encoded before it is appended.
    const QString prefix = kind == Kind::Rpc ? QStringLiteral("/rest/v1/rpc/") : QStringLiteral("/rest/v1/");
    call.url = config.serviceUrl(prefix + QString::fromLatin1(rest::percentEncode(resource)));
    if (!query.isEmpty()) {
        call.url.setQuery(QString::fromLatin1(query.encoded()), QUrl::StrictMode);
    }
    call.headers.append({QByteArrayLiteral("Accept"),
                         shape == Shape::Single ? QByteArrayLiteral("application/vnd.pgrst.object+json")
                                                : QByteArrayLiteral("application/json")});
    // Reads name the schema with Accept-Profile; every other kind names it with Content-Profile
    // and sends a JSON content type even when it carries no body.
    if (kind == Kind::Read) {
        call.headers.append({QByteArrayLiteral("Accept-Profile"), QByteArrayLiteral("public")});
    } else {
        call.headers.append({QByteArrayLiteral("Content-Profile"), QByteArrayLiteral("public")});
        call.headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")});
        // A procedure without a body still sends {}, while a write or delete without one sends no
        // body at all.
        const Json payload = body.value_or(kind == Kind::Rpc ? Json::object() : Json());
        if (!payload.is_null()) {
            call.body = QByteArray::fromStdString(payload.dump());
        }
    }
    // All preferences share one comma-joined header, e.g. an upsert asking for its rows back sends
    // "resolution=merge-duplicates,return=representation".
    if (!prefer.isEmpty()) {
        call.headers.append({QByteArrayLiteral("Prefer"), prefer.join(u',').toUtf8()});
    }
    return call;
}

RestBuilder::RestBuilder(BackendClient *client, RestRequest request)
    : m_client(client)
    , m_request(std::move(request)) {}

RestBuilder &RestBuilder::select(const QString &columns) {
    m_request.query.set(QStringLiteral("select"), rest::cleanSelect(columns));
    // The kind is checked at call time, so select must come after insert, upsert, update or remove
    // to ask for the written rows back; reads and procedure calls answer with their result anyway.
    if (m_request.kind != RestRequest::Kind::Read && m_request.kind != RestRequest::Kind::Rpc) {
        m_request.returnRepresentation = true;
    }
    return *this;
}

RestBuilder &RestBuilder::insert(Json rows, bool missingDefault) {
    m_request.kind = RestRequest::Kind::Insert;
    m_request.missingDefault = missingDefault;
    // Only an array gets an explicit columns list; a single object's keys already name its
    // columns.
    if (rows.is_array()) {
        m_request.query.set(QStringLiteral("columns"), columnsOf(rows));
    }
    m_request.body = std::move(rows);
    return *this;
}

RestBuilder &RestBuilder::upsert(Json rows, const QString &onConflict, bool ignoreDuplicates,
                                 bool missingDefault) {
    // Reuses insert for the body, the columns list and missingDefault, then overrides the kind.
    insert(std::move(rows), missingDefault);
    m_request.kind = RestRequest::Kind::Upsert;
    m_request.ignoreDuplicates = ignoreDuplicates;
    if (!onConflict.isEmpty()) {
        m_request.query.set(QStringLiteral("on_conflict"), rest::cleanSelect(onConflict));
    }
    return *this;
}

RestBuilder &RestBuilder::update(Json values) {
    m_request.kind = RestRequest::Kind::Update;
    m_request.body = std::move(values);
    return *this;
}

RestBuilder &RestBuilder::remove() {
    m_request.kind = RestRequest::Kind::Delete;
    // Clearing the body keeps a delete bodiless even if insert or update ran earlier on this
    // builder.
    m_request.body.reset();
    return *this;
}

RestBuilder &RestBuilder::filter(const rest::Filter &filter) {
    m_request.query.addFilter(filter);
    return *this;
}

RestBuilder &RestBuilder::where(const rest::FilterTree &tree) {
    m_request.query.addTree(tree);
    return *this;
}

RestBuilder &RestBuilder::filterEmbedded(const QString &embed, const rest::Filter &filter) {
    m_request.query.addFilter(filter, embed);
    return *this;
}

RestBuilder &RestBuilder::order(const QString &column, rest::Direction direction, rest::Nulls nulls) {
    const QString term = rest::OrderTerm{column, direction, nulls}.text();
    QString value = term;
    // Appends the new term after any existing order value, so order("a") then order("b") gives one
    // parameter with a's term, a comma and b's term, which set then stores in place of the old
    // one.
    for (const auto &[key, existing] : m_request.query.items()) {
        if (key == QLatin1String("order")) {
            value = existing + u',' + term;
        }
    }
    m_request.query.set(QStringLiteral("order"), value);
    return *this;
}

RestBuilder &RestBuilder::limit(qint64 count) {
    m_request.query.set(QStringLiteral("limit"), QString::number(count));
    return *this;
}

RestBuilder &RestBuilder::offset(qint64 count) {
    m_request.query.set(QStringLiteral("offset"), QString::number(count));
    return *this;
}

RestBuilder &RestBuilder::range(qint64 from, qint64 to) {
    // range(10, 19) sets offset 10 and limit 10.
    offset(from);
    return limit(to - from + 1);
}

RestBuilder &RestBuilder::param(QString key, QString value) {
    m_request.query.add(std::move(key), std::move(value));
    return *this;
}

// Later changes to this builder do not reach a task already made, because run gets its own copy of
// the request.
QCoro::Task<Json> RestBuilder::execute() const {
    return run(m_client, m_request, RestRequest::Shape::Rows);
}

QCoro::Task<Json> RestBuilder::single() const {
    return run(m_client, m_request, RestRequest::Shape::Single);
}

QCoro::Task<std::optional<Json>> RestBuilder::maybeSingle() const {
    return runMaybeSingle(m_client, m_request);
}

std::optional<Json> maybeSingleRow(const Json &rows) {
    // A null answer, as from a write without representation, gives none; a non-array answer such
    // as an object is returned as it is.
    if (rows.is_null()) {
        return std::nullopt;
    }
    if (!rows.is_array()) {
        return rows;
    }
    if (rows.empty()) {
        return std::nullopt;
    }
    if (rows.size() == 1) {
        return rows.front();
    }
    // Two or more rows raise the same 406 PGRST116 error that single() reports, so callers can
    // handle both alike.
    throw BackendException("JSON object requested, multiple (or no) rows returned", 406, "PGRST116",
                           "Results contain " + std::to_string(rows.size()) +
                               " rows, application/vnd.pgrst.object+json requires 1 row");
}

} // namespace tavrin
