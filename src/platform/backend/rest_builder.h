#pragma once

// A REST request in the making: a read, a write or a procedure call with its filters, order and
// paging, and the ways to run it (rows, exactly one row, at most one row).
//
//   co_await backend.from("bookmarks").select("id,title").eq("user_id", id)
//                   .order("created_at", Direction::Descending, Nulls::Last).range(0, 49).execute();
//   co_await backend.from("notes").insert(row).select().single();
//   co_await backend.rpc("search_bookmarks", {{"search_query", text}}).execute();

#include "platform/backend/backend_http.h"
#include "platform/backend/rest_query.h"

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>
#include <optional>

namespace tavrin {

class BackendClient;

struct RestRequest {
    enum class Kind { Read, Insert, Upsert, Update, Delete, Rpc };
    enum class Shape {
        Rows,   // whatever the server answers (an array for reads)
        Single, // exactly one row as an object; anything else is a 406 PGRST116
    };

    Kind kind = Kind::Read;
    QString resource; // table, view or procedure name
    rest::Query query;
    std::optional<nlohmann::ordered_json> body;
    bool returnRepresentation = false;
    bool ignoreDuplicates = false; // upsert: skip conflicting rows instead of merging
    bool missingDefault = false;   // bulk writes: absent keys take the column default

    // Method, URL, headers (without Authorization) and body of the call.
    BackendCall toCall(const BackendConfig &config, Shape shape) const;
};

class RestBuilder {
public:
    RestBuilder(BackendClient *client, RestRequest request);

    // Columns to return; on a write it also asks for the written rows back.
    RestBuilder &select(const QString &columns = QStringLiteral("*"));

    // Writes. `rows` is an object or an array of objects.
    RestBuilder &insert(nlohmann::ordered_json rows, bool missingDefault = false);
    // `onConflict`: the unique columns to detect duplicates by ("user_id,source_id"); empty for
    // the primary key.
    RestBuilder &upsert(nlohmann::ordered_json rows, const QString &onConflict = {},
                        bool ignoreDuplicates = false, bool missingDefault = false);
    RestBuilder &update(nlohmann::ordered_json values);
    RestBuilder &remove();

    RestBuilder &filter(const rest::Filter &filter);
    RestBuilder &eq(QString column, rest::FilterValue value) {
        return filter(rest::Filter::eq(std::move(column), value));
    }
    RestBuilder &neq(QString column, rest::FilterValue value) {
        return filter(rest::Filter::neq(std::move(column), value));
    }
    RestBuilder &gt(QString column, rest::FilterValue value) {
        return filter(rest::Filter::gt(std::move(column), value));
    }
    RestBuilder &gte(QString column, rest::FilterValue value) {
        return filter(rest::Filter::gte(std::move(column), value));
    }
    RestBuilder &lt(QString column, rest::FilterValue value) {
        return filter(rest::Filter::lt(std::move(column), value));
    }
    RestBuilder &lte(QString column, rest::FilterValue value) {
        return filter(rest::Filter::lte(std::move(column), value));
    }
    RestBuilder &like(QString column, QString pattern) {
        return filter(rest::Filter::like(std::move(column), pattern));
    }
    RestBuilder &ilike(QString column, QString pattern) {
        return filter(rest::Filter::ilike(std::move(column), pattern));
    }
    RestBuilder &is(QString column, rest::IsValue value) {
        return filter(rest::Filter::is(std::move(column), value));
    }
    RestBuilder &in(QString column, const QStringList &values) {
        return filter(rest::Filter::in(std::move(column), values));
    }
    RestBuilder &contains(QString column, const QStringList &values) {
        return filter(rest::Filter::contains(std::move(column), values));
    }
    RestBuilder &anyOf(const rest::FilterTree &tree) { return where(tree); }
    RestBuilder &where(const rest::FilterTree &tree);
    RestBuilder &filterEmbedded(const QString &embed, const rest::Filter &filter);

    // Successive calls add further keys to the one `order` parameter.
    RestBuilder &order(const QString &column, rest::Direction direction = rest::Direction::Ascending,
                       rest::Nulls nulls = rest::Nulls::Default);
    RestBuilder &limit(qint64 count);
    RestBuilder &offset(qint64 count);
    // Rows `from` to `to`, both included (0-based).
    RestBuilder &range(qint64 from, qint64 to);
    // Any other parameter, for what has no method of its own.
    RestBuilder &param(QString key, QString value);

    // Runs the request: the answer's JSON (rows for reads, null for writes without
    // representation and for procedures returning nothing).
    QCoro::Task<nlohmann::ordered_json> execute() const;
    // Exactly one row, else BackendException 406 PGRST116 (writes are then rolled back).
    QCoro::Task<nlohmann::ordered_json> single() const;
    // None for no row, the row for one, BackendException 406 PGRST116 for more.
    QCoro::Task<std::optional<nlohmann::ordered_json>> maybeSingle() const;

    const RestRequest &request() const noexcept { return m_request; }

private:
    BackendClient *m_client;
    RestRequest m_request;
};

// What maybeSingle() makes of the rows of a read.
std::optional<nlohmann::ordered_json> maybeSingleRow(const nlohmann::ordered_json &rows);

} // namespace tavrin
