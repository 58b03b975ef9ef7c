/*
 * Turns a parsed REST call and its table's catalog entry into a RestPlan of parameterized SQL
 * statements, then runs that plan and assembles the response body. planRestCall picks a planner by
 * HTTP method. Each planner renders select, filter and order fragments against the alias pgrst_t
 * into one SqlParams, whose take() must follow every fragment of the statement it belongs to.
 * Statements that produce a body return one row of (count, json text, optional inserted count)
 * through aggregate, and executeRestPlan reads that row by column position. Reads run as one batch
 * with their commit; writes run one statement at a time.
 */
#include "rest/rest_plan.h"

#include "rest/sql_fragments.h"

namespace tavrin::server {

namespace {

// Returns the error when parsing failed and null otherwise, so each caller can return the error
// early and otherwise std::get the value.
template <typename T> const RestError *errorOf(const Parsed<T> &parsed) {
    return std::get_if<RestError>(&parsed);
}

// Every statement names the target table by this alias, and every Relation is built with it, so
// rendered column references resolve in each query shape.
const QByteArray kAlias = "pgrst_t";

RestError notFoundColumn(const QString &table, const QString &column) {
    return RestError{
        400, "PGRST204",
        QStringLiteral("Could not find the '%1' column of '%2' in the schema cache").arg(column, table),
        std::nullopt, std::nullopt};
}

RestError invalidBody(const QString &message = QStringLiteral("Empty or invalid json")) {
    return RestError{400, "PGRST102", message, std::nullopt, std::nullopt};
}

// Tables are always looked up in the public schema.
QByteArray tableSql(const QString &name) {
    return "public." + quoteIdent(name);
}

// An offset of 0 is left out. For example, limit 10 with offset 20 gives " LIMIT 10 OFFSET 20",
// and no limit with offset 5 gives " OFFSET 5".
QByteArray limitSql(const RestCall &call) {
    QByteArray sql;
    if (call.limit)
        sql += " LIMIT " + QByteArray::number(*call.limit);
    if (call.offset > 0)
        sql += " OFFSET " + QByteArray::number(call.offset);
    return sql;
}

// "SELECT count, json FROM (<inner>) _pgrst_r" over a relation already shaped by the select list.
QByteArray aggregate(const QByteArray &inner, bool insertedColumn = false) {
    // json_agg over no rows yields null, so coalesce turns an empty result into '[]'. Column 0 is
    // the row count and column 1 is the JSON text, the positions that executeRestPlan reads.
    QByteArray sql = "SELECT count(*)::bigint, coalesce(json_agg(_pgrst_r), '[]')::text";
    // Counts the rows flagged pgrst_inserted in the CTE, so this is only valid when wrapWrite
    // added that flag; it becomes the third column.
    if (insertedColumn)
        sql += ", (SELECT count(*) FROM pgrst_source WHERE pgrst_inserted)::bigint";
    return sql + " FROM (" + inner + ") AS _pgrst_r";
}

Parsed<Statement> wrapWrite(const QByteArray &write, const RestCall &call, const Relation &relation,
                            SqlParams &params, bool representation, bool withInserted) {
    Statement st;
    // With no representation the bare write is sent, and executeRestPlan counts the rows the
    // database reports as affected, because producesBody stays false.
    if (!representation) {
        st.sql = write;
        st.params = params.take();
        return st;
    }
    // The select list adds its values to the same params as the write, so that take() yields every
    // value the combined statement uses.
    auto select = selectListSql(call.select, relation, params);
    if (const auto *e = errorOf(select))
        return *e;
    // RETURNING whole rows under the same alias lets the caller's select list be applied to the
    // CTE exactly as it would be to the table.
    QByteArray returning = " RETURNING " + kAlias + ".*";
    // Marks each returned row as inserted rather than updated by the conflict clause; aggregate
    // counts these marks.
    if (withInserted)
        returning += ", (" + kAlias + ".xmax = 0) AS pgrst_inserted";
    st.sql =
        "WITH pgrst_source AS (" + write + returning + ") " +
        aggregate("SELECT " + std::get<QByteArray>(select) + " FROM pgrst_source AS " + kAlias, withInserted);
    st.params = params.take();
    st.producesBody = true;
    return st;
}

// An ordered page read in two steps: the page's primary keys first, ordered and cut with
// only the order columns in hand, then the page's rows by key, in that order. Done in one
// step, the database sorts whole rows (every selected column of every candidate) before it
// can cut the page, and a deep page of wide rows then sorts on disk. The rows are the same
// either way: the access rules apply to both steps, within one snapshot.
QByteArray keysFirstRead(const QByteArray &select, const QByteArray &keys, const TableInfo &table) {
    // Only the first primary key column is used; planRead takes this path only when the key has
    // exactly one column. WITH ORDINALITY numbers the keys in the order the ARRAY holds them, and
    // the final ORDER BY on that number restores page order, which the join alone does not keep.
    const QByteArray key = quoteIdent(table.primaryKey.front());
    return "SELECT " + select + " FROM unnest(ARRAY(" + keys +
           ")) WITH ORDINALITY AS _pgrst_page(pgrst_key, pgrst_position) JOIN " + tableSql(table.name) +
           " AS " + kAlias + " ON " + kAlias + "." + key +
           " = _pgrst_page.pgrst_key ORDER BY _pgrst_page.pgrst_position";
}

QByteArray pageKeys(const QByteArray &where, const QByteArray &order, const RestCall &call,
                    const TableInfo &table) {
    // The WHERE and ORDER BY are already rendered against the alias, and limitSql applies the
    // caller's limit and offset to the key list.
    return "SELECT " + kAlias + "." + quoteIdent(table.primaryKey.front()) + " FROM " + tableSql(table.name) +
           " AS " + kAlias + " WHERE " + where + " ORDER BY " + order + limitSql(call);
}

// The page's keys when the caller's read rule has several sides (own rows, shared rows): one
// ordered read per side, each cut at offset + limit, merged in order and cut again. With the
// sides ORed in one condition the database can only collect every visible row in a bitmap and
// sort them all; one side at a time is an ordered range of that side's index. Each side also
// excludes the rows of the sides before it, so a row visible both ways comes once. The access
// rules still apply in full to every side: the sides only say where to look.
Parsed<QByteArray> pageKeysBySide(const std::vector<QString> &sides, const QByteArray &where,
                                  const QByteArray &order, const RestCall &call, const Relation &relation,
                                  SqlParams &params, const TableInfo &table) {
    // Each arm projects the key plus every order expression as pgrst_o0, pgrst_o1, and so on.
    // After UNION ALL the alias-qualified expressions no longer resolve, so the outer merge sorts
    // by these names instead.
    QByteArray columns = kAlias + "." + quoteIdent(table.primaryKey.front()) + " AS pgrst_key";
    QByteArray merged;
    for (size_t i = 0; i < call.order.size(); ++i) {
        const OrderItem &item = call.order[i];
        auto field = fieldSql(item.field, relation, params);
        if (const auto *e = errorOf(field))
            return *e;
        // For example, an order of "a.desc,b.asc.nullslast" gives pgrst_o0 DESC, pgrst_o1 ASC
        // NULLS LAST for the merge.
        const QByteArray alias = "pgrst_o" + QByteArray::number(qulonglong(i));
        columns += ", " + std::get<QByteArray>(field) + " AS " + alias;
        if (!merged.isEmpty())
            merged += ", ";
        merged += alias + (item.descending ? " DESC" : " ASC");
        if (item.nullsFirst)
            merged += *item.nullsFirst ? " NULLS FIRST" : " NULLS LAST";
    }
    // Only reached when call.limit is set. Each arm keeps the first limit + offset rows and skips
    // the offset itself, because the offset applies after the merge. For example, limit 10 with
    // offset 20 cuts each arm at 30, and the outer query applies " LIMIT 10 OFFSET 20".
    const QByteArray cut = " LIMIT " + QByteArray::number(*call.limit + call.offset);
    // The table is named as itself inside, so that a rule naming its columns by the table
    // name still resolves.
    const QByteArray self = quoteIdent(table.name);
    QByteArray arms;
    QByteArray before;
    for (const QString &side : sides) {
        // Each side is SQL text from the catalog's read arms and is inserted verbatim, wrapped in
        // parentheses.
        const QByteArray rule = "(" + side.toUtf8() + ")";
        if (!arms.isEmpty())
            arms += " UNION ALL ";
        arms += "(SELECT " + columns + " FROM (SELECT * FROM " + tableSql(table.name) + " AS " + self +
                " WHERE " + rule + before + ") AS " + kAlias + " WHERE " + where + " ORDER BY " + order +
                cut + ")";
        // The NOT clauses accumulate: with sides A, B and C, arm B excludes rows matching A, and
        // arm C excludes rows matching A or B. coalesce makes a NULL rule count as not matched;
        // without it, NOT NULL would drop the row from every later side as well.
        before += " AND NOT coalesce(" + rule + ", false)";
    }
    // The outer ORDER BY uses the pgrst_o aliases, and the original limit and offset cut the
    // merged list down to the page.
    return "SELECT pgrst_key FROM (" + arms + ") AS _pgrst_sides ORDER BY " + merged + limitSql(call);
}

Parsed<RestPlan> planRead(const RestCall &call, const TableInfo &table, const std::vector<QString> &sides,
                          RestPlan plan) {
    // Binds the table name, alias and columns so that rendered fragments name the table's columns
    // through kAlias.
    const Relation relation{table.name, kAlias, table.columns};
    SqlParams params;
    auto select = selectListSql(call.select, relation, params);
    if (const auto *e = errorOf(select))
        return *e;
    auto where = conditionsSql(call.filters, relation, params);
    if (const auto *e = errorOf(where))
        return *e;
    auto order = orderSql(call.order, relation, params);
    if (const auto *e = errorOf(order))
        return *e;
    QByteArray inner;
    // The keys-first plan needs a limit, a non-empty order and a single-column primary key; any
    // other call becomes one plain filtered, ordered and limited query.
    if (call.limit && !std::get<QByteArray>(order).isEmpty() && table.primaryKey.size() == 1) {
        // Starts as a value so either branch can assign it. Only the sides branch can produce an
        // error.
        Parsed<QByteArray> keys = QByteArray();
        if (sides.empty())
            keys = pageKeys(std::get<QByteArray>(where), std::get<QByteArray>(order), call, table);
        else
            keys = pageKeysBySide(sides, std::get<QByteArray>(where), std::get<QByteArray>(order), call,
                                  relation, params, table);
        if (const auto *e = errorOf(keys))
            return *e;
        inner = keysFirstRead(std::get<QByteArray>(select), std::get<QByteArray>(keys), table);
    } else {
        inner = "SELECT " + std::get<QByteArray>(select) + " FROM " + tableSql(table.name) + " AS " + kAlias +
                " WHERE " + std::get<QByteArray>(where);
        if (!std::get<QByteArray>(order).isEmpty())
            inner += " ORDER BY " + std::get<QByteArray>(order);
        inner += limitSql(call);
    }
    // The read is a single statement that produces a body, and its params include those of the
    // select list, WHERE, ORDER BY and any side keys.
    plan.statements.push_back(Statement{aggregate(inner), params.take(), true});

    if (call.prefer.count) {
        // The count runs as a separate statement, so the same filters are rendered again into
        // their own parameter set; they already rendered without error above.
        SqlParams countParams;
        auto countWhere = conditionsSql(call.filters, relation, countParams);
        plan.count = Statement{"SELECT count(*)::bigint FROM " + tableSql(table.name) + " AS " + kAlias +
                                   " WHERE " + std::get<QByteArray>(countWhere),
                               countParams.take(), false};
    }
    // readOnly sends executeRestPlan down the one-batch path.
    plan.readOnly = true;
    plan.wantsRepresentation = true;
    return plan;
}

// The columns an insert writes: the columns parameter, or the keys of the payload.
Parsed<std::vector<QString>> insertColumns(const RestCall &call, const TableInfo &table, const Json &rows) {
    std::vector<QString> columns;
    // An explicit columns parameter takes priority, and the payload's keys are not compared with
    // it.
    if (call.columns) {
        columns = *call.columns;
    } else if (!rows.empty()) {
        // The first row's keys set the columns. Every other row must have the same number of keys
        // and contain each one, otherwise the call fails with PGRST102. For example,
        // [{"a":1,"b":2},{"a":1,"c":3}] fails because the second row lacks b. An empty array gives
        // no columns.
        for (const auto &item : rows.front().items())
            columns.push_back(QString::fromStdString(item.key()));
        for (const Json &row : rows) {
            if (row.size() != columns.size())
                return invalidBody(QStringLiteral("All object keys must match"));
            for (const QString &c : columns)
                if (!row.contains(c.toStdString()))
                    return invalidBody(QStringLiteral("All object keys must match"));
        }
    }
    // Any column the table lacks is rejected with PGRST204, whether it came from the parameter or
    // from the payload.
    for (const QString &c : columns)
        if (!table.column(c))
            return notFoundColumn(table.name, c);
    return columns;
}

// Each quoted name gets the prefix; the "_." prefix names the columns of the recordset being
// inserted from.
QByteArray columnList(const std::vector<QString> &columns, const QByteArray &prefix = {}) {
    QByteArray sql;
    for (const QString &c : columns) {
        if (!sql.isEmpty())
            sql += ", ";
        sql += prefix + quoteIdent(c);
    }
    return sql;
}

Parsed<RestPlan> planInsert(const RestCall &call, const TableInfo &table, const Json &payload,
                            const QByteArray &rawBody, RestPlan plan) {
    // A single object is wrapped in a one-element array so the rest of the function handles only
    // arrays. Any other JSON value, or an array element that is not an object, gives PGRST102.
    if (!payload.is_object() && !payload.is_array())
        return invalidBody();
    const Json rows = payload.is_object() ? Json::array({payload}) : payload;
    for (const Json &row : rows)
        if (!row.is_object())
            return invalidBody();
    auto parsedColumns = insertColumns(call, table, rows);
    if (const auto *e = errorOf(parsedColumns))
        return *e;
    const auto columns = std::get<std::vector<QString>>(parsedColumns);

    const bool representation = call.prefer.returnMode == Preferences::Return::Representation;
    const Relation relation{table.name, kAlias, table.columns};
    QByteArray conflict;
    if (call.prefer.resolution != Preferences::Resolution::None) {
        // The conflict target is the on_conflict list, or else the primary key. Every target
        // column must exist, otherwise the call fails with 42703.
        const std::vector<QString> target = call.onConflict ? *call.onConflict : table.primaryKey;
        for (const QString &c : target)
            if (!table.column(c))
                return missingColumn(table.name, c);
        if (call.prefer.resolution == Preferences::Resolution::IgnoreDuplicates) {
            // Ignoring duplicates with no target column falls back to a bare ON CONFLICT DO
            // NOTHING.
            conflict = target.empty() ? QByteArray(" ON CONFLICT DO NOTHING")
                                      : " ON CONFLICT (" + columnList(target) + ") DO NOTHING";
        } else {
            // A merge has to name its target, so a table with no primary key and no on_conflict is
            // refused.
            if (target.empty())
                return parseError(QStringLiteral("on_conflict is required for this table"));
            QByteArray sets;
            // Each inserted column is overwritten from EXCLUDED, the row that was proposed for
            // insertion. With no columns there is nothing to set, so the clause becomes DO
            // NOTHING.
            for (const QString &c : columns) {
                if (!sets.isEmpty())
                    sets += ", ";
                sets += quoteIdent(c) + " = EXCLUDED." + quoteIdent(c);
            }
            conflict = " ON CONFLICT (" + columnList(target) + ") " +
                       (sets.isEmpty() ? QByteArray("DO NOTHING") : "DO UPDATE SET " + sets);
        }
    }
    const bool merge = call.prefer.resolution == Preferences::Resolution::MergeDuplicates;

    // Groups of rows that write the same columns. Without missing=default that is one group
    // of every row; with it, each row leaves its absent keys to the column defaults.
    std::vector<std::pair<std::vector<QString>, Json>> groups;
    if (!call.prefer.missingDefault) {
        groups.emplace_back(columns, rows);
    } else {
        for (const Json &row : rows) {
            std::vector<QString> present;
            for (const QString &c : columns)
                if (row.contains(c.toStdString()))
                    present.push_back(c);
            // A linear search puts rows whose present-column lists are equal, in the same order,
            // into one group, and groups keep the order in which they first appear. For example,
            // rows {a,b}, {a} and {a,b} give group [a,b] with two rows and group [a] with one row.
            auto it =
                std::find_if(groups.begin(), groups.end(), [&](const auto &g) { return g.first == present; });
            if (it == groups.end()) {
                groups.emplace_back(present, Json::array());
                it = groups.end() - 1;
            }
            it->second.push_back(row);
        }
    }
    for (const auto &[groupColumns, groupRows] : groups) {
        // A row with no columns to write cannot go through the recordset form, so each such row
        // becomes its own DEFAULT VALUES insert.
        if (groupColumns.empty()) {
            for (size_t i = 0; i < groupRows.size(); ++i) {
                SqlParams params;
                const QByteArray write =
                    "INSERT INTO " + tableSql(table.name) + " AS " + kAlias + " DEFAULT VALUES" + conflict;
                auto st = wrapWrite(write, call, relation, params, representation, representation && merge);
                if (const auto *e = errorOf(st))
                    return *e;
                plan.statements.push_back(std::get<Statement>(std::move(st)));
            }
            continue;
        }
        SqlParams params;
        // The raw body is reused as-is only when it was already an array and was not regrouped. A
        // single object, or any group, is serialized again as an array of that group's rows.
        const bool verbatim = !call.prefer.missingDefault && payload.is_array();
        const QByteArray json = verbatim ? rawBody : toBytes(groupRows);
        // json_populate_recordset turns each object into a row of the table's type. Only the
        // group's columns are selected, so the other columns take their defaults.
        const QByteArray write = "INSERT INTO " + tableSql(table.name) + " AS " + kAlias + " (" +
                                 columnList(groupColumns) + ") SELECT " + columnList(groupColumns, "_.") +
                                 " FROM json_populate_recordset(NULL::" + tableSql(table.name) + ", " +
                                 params.add(json) + "::json) AS _" + conflict;
        // The inserted count is requested only for merges that return rows, since only then can a
        // row have been updated instead of inserted.
        auto st = wrapWrite(write, call, relation, params, representation, representation && merge);
        if (const auto *e = errorOf(st))
            return *e;
        plan.statements.push_back(std::get<Statement>(std::move(st)));
    }
    plan.wantsRepresentation = representation;
    return plan;
}

// The WHERE of PATCH and DELETE, with the row limit applied through the physical row ids.
Parsed<QByteArray> writeFilter(const RestCall &call, const TableInfo &table, SqlParams &params) {
    const Relation relation{table.name, kAlias, table.columns};
    auto where = conditionsSql(call.filters, relation, params);
    if (const auto *e = errorOf(where))
        return *e;
    if (!call.limit)
        return std::get<QByteArray>(where);
    // A limited write without an order is refused (PGRST109), since it would leave unspecified
    // which rows get changed.
    if (call.order.empty())
        return RestError{400, "PGRST109", QStringLiteral("A 'limit' was applied without an explicit 'order'"),
                         std::nullopt, QStringLiteral("Apply an 'order' using unique column(s)")};
    auto order = orderSql(call.order, relation, params);
    if (const auto *e = errorOf(order))
        return *e;
    // The subquery picks the physical ids of the first rows in the requested order, and the write
    // touches only those rows.
    return kAlias + ".ctid = ANY(ARRAY(SELECT " + kAlias + ".ctid FROM " + tableSql(table.name) + " AS " +
           kAlias + " WHERE " + std::get<QByteArray>(where) + " ORDER BY " + std::get<QByteArray>(order) +
           limitSql(call) + "))";
}

Parsed<RestPlan> planUpdate(const RestCall &call, const TableInfo &table, const Json &payload,
                            RestPlan plan) {
    // A PATCH body must be one object, and each of its keys must name a column of the table.
    if (!payload.is_object())
        return invalidBody();
    std::vector<QString> columns;
    for (const auto &item : payload.items()) {
        const QString c = QString::fromStdString(item.key());
        if (!table.column(c))
            return notFoundColumn(table.name, c);
        columns.push_back(c);
    }
    const bool representation = call.prefer.returnMode == Preferences::Return::Representation;
    plan.wantsRepresentation = representation;
    // An empty object yields a plan with no statements, so executeRestPlan reports 0 rows and an
    // empty body.
    if (columns.empty())
        return plan; // nothing to change: no rows touched
    SqlParams params;
    QByteArray sets;
    for (const QString &c : columns) {
        if (!sets.isEmpty())
            sets += ", ";
        // Each column is set from the single row built from the payload by json_populate_record.
        sets += quoteIdent(c) + " = _." + quoteIdent(c);
    }
    // The payload value is added before the filter's values, all into the one params set of this
    // statement.
    const QByteArray body = params.add(toBytes(payload));
    auto where = writeFilter(call, table, params);
    if (const auto *e = errorOf(where))
        return *e;
    const QByteArray write = "UPDATE " + tableSql(table.name) + " AS " + kAlias + " SET " + sets +
                             " FROM (SELECT * FROM json_populate_record(NULL::" + tableSql(table.name) +
                             ", " + body + "::json)) AS _ WHERE " + std::get<QByteArray>(where);
    const Relation relation{table.name, kAlias, table.columns};
    auto st = wrapWrite(write, call, relation, params, representation, false);
    if (const auto *e = errorOf(st))
        return *e;
    plan.statements.push_back(std::get<Statement>(std::move(st)));
    return plan;
}

Parsed<RestPlan> planDelete(const RestCall &call, const TableInfo &table, RestPlan plan) {
    SqlParams params;
    auto where = writeFilter(call, table, params);
    if (const auto *e = errorOf(where))
        return *e;
    // The DELETE uses the same filter and limit handling as PATCH through writeFilter, and the
    // same representation wrapping.
    const bool representation = call.prefer.returnMode == Preferences::Return::Representation;
    const QByteArray write =
        "DELETE FROM " + tableSql(table.name) + " AS " + kAlias + " WHERE " + std::get<QByteArray>(where);
    const Relation relation{table.name, kAlias, table.columns};
    auto st = wrapWrite(write, call, relation, params, representation, false);
    if (const auto *e = errorOf(st))
        return *e;
    plan.statements.push_back(std::get<Statement>(std::move(st)));
    plan.wantsRepresentation = representation;
    return plan;
}

} // namespace

Parsed<RestPlan> planRestCall(const RestCall &call, const Catalog &catalog, const Json &payload,
                              const QByteArray &rawBody, const QByteArray &role) {
    RestPlan plan;
    // The body is an object when a single object was requested, and an array otherwise.
    plan.singleObject = call.singleObject;
    plan.rollback = call.prefer.rollback;
    plan.body = call.singleObject ? RestPlan::Body::Object : RestPlan::Body::Array;
    const TableInfo *table = catalog.table(call.name);
    // An unknown table gives 404 with code 42P01, without reaching any planner.
    if (!table)
        return RestError{404, "42P01", QStringLiteral("relation \"public.%1\" does not exist").arg(call.name),
                         std::nullopt, std::nullopt};
    if (call.method == "GET")
        return planRead(call, *table, catalog.readArms(*table, role), std::move(plan));
    if (call.method == "POST")
        return planInsert(call, *table, payload, rawBody, std::move(plan));
    // Unfiltered changes are refused, as the hosted database's safeguard does.
    if ((call.method == "PATCH" || call.method == "DELETE") && call.filters.empty())
        return RestError{400, "21000",
                         QString::fromLatin1(call.method == "PATCH" ? "UPDATE" : "DELETE") +
                             QStringLiteral(" requires a WHERE clause"),
                         std::nullopt, std::nullopt};
    if (call.method == "PATCH")
        return planUpdate(call, *table, payload, std::move(plan));
    if (call.method == "DELETE")
        return planDelete(call, *table, std::move(plan));
    // Any method other than GET, POST, PATCH or DELETE gives 405.
    return RestError{405, "PGRST117",
                     QStringLiteral("Unsupported HTTP method: ") + QString::fromLatin1(call.method),
                     std::nullopt, std::nullopt};
}

namespace {

// Joins JSON arrays ("[a,b]" + "[c]" -> "[a,b,c]") without parsing them.
QByteArray mergeArrays(const QByteArrayList &arrays) {
    // One array is already the answer; a page of wide rows is megabytes, not copied twice.
    if (arrays.size() == 1 && arrays.front().startsWith('[') && arrays.front().endsWith(']'))
        return arrays.front();
    // Each input must start with '[' and end with ']', since only its first and last bytes are
    // dropped. Empty arrays are skipped. For example, "[1,2]", "[]" and "[3]" give "[1,2, 3]".
    QByteArray out = "[";
    for (const QByteArray &a : arrays) {
        const QByteArray inner = a.mid(1, a.size() - 2).trimmed();
        if (inner.isEmpty())
            continue;
        if (out.size() > 1)
            out += ", ";
        out += inner;
    }
    return out + ']';
}

} // namespace

RestOutcome executeRestPlan(PgConnection &connection, const RestPlan &plan) {
    RestOutcome out;
    QByteArrayList bodies;
    QByteArray scalar = "null";
    // A statement without a body adds its affected-row count. A statement with a body adds the
    // count from column 0, keeps the JSON from column 1, and adds the inserted count from column 2
    // when that column exists; missing cells default to 0 or null.
    const auto take = [&](const Statement &st, const PgRows &rows) {
        if (!st.producesBody) {
            out.rows += rows.affected;
            return;
        }
        out.rows += rows.at(0, 0).value_or("0").toLongLong();
        bodies << rows.at(0, 1).value_or("null");
        if (rows.columns.size() > 2)
            out.inserted += rows.at(0, 2).value_or("0").toLongLong();
    };
    // A single object was asked for and the statements did not find exactly one row.
    const auto notSingular = [&] {
        // Scalar bodies and requests with no body are exempt from the one-row check.
        return plan.singleObject && plan.body != RestPlan::Body::Scalar &&
               plan.body != RestPlan::Body::None && out.rows != 1;
    };
    if (plan.readOnly) {
        // A read changes nothing, so it is sent whole, commit included, in one round trip:
        // whether it then commits or rolls back makes no difference.
        std::vector<PgConnection::Step> steps = requestTransactionSteps(plan.context, true);
        // The number of setup steps, so the result for statement i is at first + i, and the
        // count's result comes right after the last statement.
        const size_t first = steps.size();
        for (const Statement &st : plan.statements)
            steps.push_back({st.sql, st.params, true});
        if (plan.count)
            steps.push_back({plan.count->sql, plan.count->params, true});
        steps.push_back({QByteArrayLiteral("COMMIT"), {}});
        const std::vector<PgRows> results = execTransactionBatch(connection, steps);
        for (size_t i = 0; i < plan.statements.size(); ++i)
            take(plan.statements[i], results.at(first + i));
        if (plan.count)
            out.total = results.at(first + plan.statements.size()).scalar().value_or("0").toLongLong();
        // A read has nothing to undo, so a singular failure on a read is only flagged.
        if (notSingular()) {
            out.singularFailure = true;
            return out;
        }
    } else {
        // A write opens its transaction first, then runs each statement and the count in turn, and
        // decides at the end whether to commit.
        beginRequestTransaction(connection, plan.context, false);
        for (const Statement &st : plan.statements)
            take(st, connection.exec(st.sql, st.params));
        if (plan.count)
            out.total =
                connection.exec(plan.count->sql, plan.count->params).scalar().value_or("0").toLongLong();
        if (notSingular()) {
            // A singular failure is rolled back before it is reported, so none of its writes
            // persist.
            connection.exec("ROLLBACK");
            out.singularFailure = true;
            return out;
        }
        // A rollback preference still runs the writes and reports their rows and body, but
        // discards the changes.
        connection.exec(plan.rollback ? QByteArrayLiteral("ROLLBACK") : QByteArrayLiteral("COMMIT"));
    }
    switch (plan.body) {
    case RestPlan::Body::Scalar:
        out.body = bodies.isEmpty() ? scalar : bodies.front();
        break;
    case RestPlan::Body::None:
        break;
    case RestPlan::Body::Array:
        out.body = mergeArrays(bodies);
        break;
    case RestPlan::Body::Object: {
        const QByteArray merged = mergeArrays(bodies);
        // The merged array holds one object once notSingular has passed, so dropping its brackets
        // leaves that object. For example, [{"id":1}] becomes {"id":1}.
        out.body = merged.mid(1, merged.size() - 2).trimmed();
        break;
    }
    }
    return out;
}

} // namespace tavrin::server
