/*
 * Parses and applies the "column=op.value" filters of realtime subscriptions. It also builds the
 * SQL that asks whether the current role may read a given row under the table's SELECT policies.
 * Filters are judged in memory against a record's JSON; visibility is judged by the database.
 */
#include "realtime/change_filter.h"

namespace tavrin::server {

namespace {

// A null or missing column gives nullopt, so such a record matches no operator, not even neq.
// Non-string values are dumped as JSON text: 5 becomes "5" and true becomes "true".
std::optional<QString> valueText(const Json &record, const QString &column) {
    const auto it = record.find(column.toStdString());
    if (it == record.end() || it->is_null())
        return std::nullopt;
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>());
    return QString::fromStdString(it->dump());
}

// Numbers compare by value when both sides parse, so "10" is greater than "9". Otherwise the texts
// compare code unit by code unit, and "10" sorts before "9".
int compare(const QString &a, const QString &b) {
    bool okA = false;
    bool okB = false;
    const double x = a.toDouble(&okA);
    const double y = b.toDouble(&okB);
    if (okA && okB)
        return x < y ? -1 : (x > y ? 1 : 0);
    return QString::compare(a, b);
}

} // namespace

bool ChangeFilter::matches(const Json &record) const {
    const auto value = valueText(record, column);
    if (!value)
        return false;
    // in compares text exactly, so a stored 5 does not match "(5.0)".
    if (op == QLatin1String("in"))
        return values.contains(*value);
    // For every other operator parseChangeFilter stores exactly one value.
    const int c = compare(*value, values.value(0));
    if (op == QLatin1String("eq"))
        return c == 0;
    if (op == QLatin1String("neq"))
        return c != 0;
    if (op == QLatin1String("lt"))
        return c < 0;
    if (op == QLatin1String("lte"))
        return c <= 0;
    if (op == QLatin1String("gt"))
        return c > 0;
    if (op == QLatin1String("gte"))
        return c >= 0;
    return false;
}

std::variant<std::optional<ChangeFilter>, QString> parseChangeFilter(const QString &text) {
    if (text.isEmpty())
        return std::optional<ChangeFilter>();
    // The op ends at the first dot after '=', so the value may hold dots: "price=gt.1.5" gives
    // column "price", op "gt" and value "1.5".
    const qsizetype eq = text.indexOf(QLatin1Char('='));
    const qsizetype dot = text.indexOf(QLatin1Char('.'), eq + 1);
    // eq is -1 when there is no '=' and 0 when the column is empty; both are refused.
    if (eq <= 0 || dot < 0)
        return QStringLiteral("Error parsing `filter` params: ") + text;
    ChangeFilter f;
    f.column = text.left(eq).trimmed();
    f.op = text.mid(eq + 1, dot - eq - 1);
    const QString value = text.mid(dot + 1);
    static const QStringList ops = {QStringLiteral("eq"),  QStringLiteral("neq"), QStringLiteral("lt"),
                                    QStringLiteral("lte"), QStringLiteral("gt"),  QStringLiteral("gte"),
                                    QStringLiteral("in")};
    if (!ops.contains(f.op))
        return QStringLiteral("Error parsing `filter` params: ") + text;
    // "in" needs parentheses: "id=in.(1, 2)" gives values "1" and "2", while "()" gives one empty
    // value.
    if (f.op == QLatin1String("in")) {
        if (!value.startsWith(QLatin1Char('(')) || !value.endsWith(QLatin1Char(')')))
            return QStringLiteral("Error parsing `filter` params: ") + text;
        for (const QString &item : value.mid(1, value.size() - 2).split(QLatin1Char(',')))
            f.values << item.trimmed();
    } else {
        f.values << value;
    }
    return std::optional<ChangeFilter>(f);
}

QByteArray rowVisibilitySql(const TableInfo &table, const QByteArray &role) {
    QByteArray literal = "public." + quoteIdent(table.name);
    // Single quotes are doubled so the quoted name can sit inside the string literal passed to
    // has_table_privilege.
    literal.replace('\'', "''");
    // The record is named like the table, so policy expressions that qualify their columns
    // with the table name still resolve.
    QByteArray sql = "select has_table_privilege('" + literal + "'" +
                     ", 'SELECT') and exists (select 1 from json_populate_record(null::public." +
                     quoteIdent(table.name) + ", $1::json) as " + quoteIdent(table.name);
    // Without row security, or for service_role, the table privilege alone decides.
    if (!table.rowSecurity || role == "service_role")
        return sql + ")";
    QByteArray permissive;
    QByteArray restrictive;
    for (const PolicyInfo &p : table.selectPolicies) {
        // A policy applies when it names no roles, names this role, or names public.
        const bool applies =
            p.roles.empty() ||
            std::find(p.roles.begin(), p.roles.end(), QString::fromUtf8(role)) != p.roles.end() ||
            std::find(p.roles.begin(), p.roles.end(), QStringLiteral("public")) != p.roles.end();
        if (!applies)
            continue;
        const QByteArray expr = p.usingExpression.isEmpty() ? QByteArray("true") : p.usingExpression.toUtf8();
        // Permissive policies are joined with or and restrictive ones with and. For example,
        // permissive A and B with restrictive C give "where ((A) or (B)) and ((C))".
        QByteArray &target = p.permissive ? permissive : restrictive;
        if (!target.isEmpty())
            target += p.permissive ? " or " : " and ";
        target += '(' + expr + ')';
    }
    // With no applicable permissive policy, no row is visible.
    if (permissive.isEmpty())
        return sql + " where false)";
    sql += " where (" + permissive + ")";
    if (!restrictive.isEmpty())
        sql += " and (" + restrictive + ")";
    return sql + ")";
}

} // namespace tavrin::server
