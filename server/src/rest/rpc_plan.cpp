/*
 * Turns a procedure call into a RestPlan. resolveFunction picks the single overload whose
 * arguments fit the given names. planRpc then builds one SQL statement that calls it, passing
 * every argument inside one JSON parameter that json_to_record types. The statement's shape
 * depends on what the procedure returns: nothing, one scalar, a set of scalars, or rows. Only
 * procedures that return rows take select, filters and order. With the count preference on a
 * set-returning procedure, a second statement counts the filtered rows.
 */
#include "rest/rpc_plan.h"

#include "rest/sql_fragments.h"

#include <QStringList>

namespace tavrin::server {

namespace {

template <typename T> const RestError *errorOf(const Parsed<T> &parsed) {
    return std::get_if<RestError>(&parsed);
}

const QByteArray kAlias = "pgrst_t";

} // namespace

// An overload fits when every given name is one of its arguments and every argument not given has
// a default. Example: f(a, b with default) fits {a} and {a, b}, but not {b} or {a, c}. No fit
// gives 404, and more than one fit gives 300.
Parsed<const FunctionInfo *> resolveFunction(const Catalog &catalog, const QString &name,
                                             const std::vector<QString> &argNames) {
    std::vector<const FunctionInfo *> matches;
    for (const FunctionInfo *f : catalog.functions(name)) {
        bool fits = true;
        for (const QString &given : argNames) {
            const bool known = std::any_of(f->args.begin(), f->args.end(),
                                           [&](const FunctionArg &a) { return a.name == given; });
            fits = fits && known;
        }
        for (const FunctionArg &a : f->args) {
            const bool given = std::find(argNames.begin(), argNames.end(), a.name) != argNames.end();
            fits = fits && (given || a.hasDefault);
        }
        if (fits)
            matches.push_back(f);
    }
    // Names are sorted so the error text does not depend on the order of the request's keys.
    QStringList sorted;
    for (const QString &a : argNames)
        sorted << a;
    sorted.sort();
    const QString list = sorted.join(QStringLiteral(", "));
    if (matches.empty())
        return RestError{
            404, "PGRST202",
            QStringLiteral("Could not find the function public.%1(%2) in the schema cache").arg(name, list),
            QStringLiteral("Searched for the function public.%1 with parameters %2 or with a single "
                           "unnamed json/jsonb parameter, but no matches were found in the schema cache.")
                .arg(name, list),
            std::nullopt};
    if (matches.size() > 1)
        return RestError{
            300, "PGRST203",
            QStringLiteral("Could not choose the best candidate function between: public.%1").arg(name),
            std::nullopt,
            QStringLiteral("Try renaming the parameters or the function itself in the database so "
                           "function overloading can be resolved")};
    return matches.front();
}

Parsed<RestPlan> planRpc(const RestCall &call, const FunctionInfo &function, const Json &args) {
    RestPlan plan;
    plan.singleObject = call.singleObject;
    plan.rollback = call.prefer.rollback;
    // GET calls run read-only, and every procedure call returns its result.
    plan.readOnly = call.method == "GET";
    plan.wantsRepresentation = true;

    SqlParams params;
    // Arguments travel as one JSON object that json_to_record() types by the declared
    // argument types, so no value is ever spliced into the statement.
    QByteArray recordColumns;
    QByteArray callArgs;
    // Only arguments present in the JSON become record columns, in declared order, and each column
    // definition splices the declared type text.
    for (const FunctionArg &a : function.args) {
        if (!args.contains(a.name.toStdString()))
            continue;
        if (!recordColumns.isEmpty()) {
            recordColumns += ", ";
            callArgs += ", ";
        }
        recordColumns += quoteIdent(a.name) + ' ' + a.type.toUtf8();
        callArgs += quoteIdent(a.name) + " := pgrst_args." + quoteIdent(a.name);
    }
    QByteArray from;
    // With no arguments there is no FROM clause, and the procedure is called bare.
    if (!recordColumns.isEmpty())
        from = "json_to_record(" + params.add(toBytes(args)) + "::json) AS pgrst_args(" + recordColumns + ")";
    const QByteArray callSql = "public." + quoteIdent(function.name) + "(" + callArgs + ")";

    // hasFilters is only checked for procedures that return a set of scalars.
    const bool hasFilters = !call.filters.empty() || !call.order.empty();
    // A void procedure runs as a plain command with producesBody false, and the reply has no body.
    if (function.returns == FunctionInfo::Returns::Void) {
        plan.body = RestPlan::Body::None;
        plan.statements.push_back(
            {"SELECT " + callSql + (from.isEmpty() ? QByteArray() : " FROM " + from), params.take(), false});
        return plan;
    }
    // A single scalar returns one row: a fixed count of 1 and the value as JSON text.
    if (function.returns == FunctionInfo::Returns::Scalar && !function.returnsSet) {
        plan.body = RestPlan::Body::Scalar;
        plan.statements.push_back({"SELECT 1::bigint, to_json(" + callSql + ")::text" +
                                       (from.isEmpty() ? QByteArray() : " FROM " + from),
                                   params.take(), true});
        return plan;
    }
    // With arguments, the lateral join lets the call read the pgrst_args record.
    const QByteArray source = from.isEmpty() ? callSql + " AS " + kAlias
                                             : from + " CROSS JOIN LATERAL " + callSql + " AS " + kAlias;
    // A set of scalars names its column pgrst_value. Filters and order are refused, and only limit
    // and offset apply.
    if (function.returns == FunctionInfo::Returns::Scalar) {
        if (hasFilters)
            return parseError(QStringLiteral("filters need a procedure that returns rows"));
        plan.body = call.singleObject ? RestPlan::Body::Object : RestPlan::Body::Array;
        QByteArray inner = "SELECT " + kAlias + ".pgrst_value FROM " + source + "(pgrst_value)";
        if (call.limit)
            inner += " LIMIT " + QByteArray::number(*call.limit);
        if (call.offset > 0)
            inner += " OFFSET " + QByteArray::number(call.offset);
        plan.statements.push_back(
            {"SELECT count(*)::bigint, coalesce(json_agg(_pgrst_r.pgrst_value), '[]')::text "
             "FROM (" +
                 inner + ") AS _pgrst_r",
             params.take(), true});
        return plan;
    }
    // Rows are described by the procedure's out columns under the alias pgrst_t, and select, where
    // and order all add their parameters to the same list as the JSON argument.
    const Relation relation{function.name, kAlias, function.outColumns};
    auto select = selectListSql(call.select, relation, params);
    if (const auto *e = errorOf(select))
        return *e;
    auto where = conditionsSql(call.filters, relation, params);
    if (const auto *e = errorOf(where))
        return *e;
    auto order = orderSql(call.order, relation, params);
    if (const auto *e = errorOf(order))
        return *e;
    QByteArray inner = "SELECT " + std::get<QByteArray>(select) + " FROM " + source + " WHERE " +
                       std::get<QByteArray>(where);
    if (!std::get<QByteArray>(order).isEmpty())
        inner += " ORDER BY " + std::get<QByteArray>(order);
    // Paging applies only to set-returning procedures. A procedure that returns one row always
    // gives an Object body.
    if (function.returnsSet) {
        if (call.limit)
            inner += " LIMIT " + QByteArray::number(*call.limit);
        if (call.offset > 0)
            inner += " OFFSET " + QByteArray::number(call.offset);
    }
    plan.body = (call.singleObject || !function.returnsSet) ? RestPlan::Body::Object : RestPlan::Body::Array;
    plan.statements.push_back(
        {"SELECT count(*)::bigint, coalesce(json_agg(_pgrst_r), '[]')::text FROM (" + inner + ") AS _pgrst_r",
         params.take(), true});
    // The count statement needs its own SqlParams because take() emptied the first list. It
    // repeats the JSON argument and the filters, but not the order or the paging.
    if (call.prefer.count && function.returnsSet) {
        SqlParams countParams;
        QByteArray countFrom;
        if (!recordColumns.isEmpty())
            countFrom = "json_to_record(" + countParams.add(toBytes(args)) + "::json) AS pgrst_args(" +
                        recordColumns + ") CROSS JOIN LATERAL " + callSql + " AS " + kAlias;
        else
            countFrom = callSql + " AS " + kAlias;
        auto countWhere = conditionsSql(call.filters, relation, countParams);
        plan.count = Statement{"SELECT count(*)::bigint FROM " + countFrom + " WHERE " +
                                   std::get<QByteArray>(countWhere),
                               countParams.take(), false};
    }
    return plan;
}

} // namespace tavrin::server
