/*
 * Turns parsed request pieces (field references, filter trees, select lists and order lists) into
 * SQL text for a statement against one Relation, while each client value goes into the shared
 * SqlParams and shows up in the text only as its $n placeholder. Each builder returns either the
 * fragment or a RestError, and an error from an inner call (an unknown column, operator or cast)
 * is passed straight up. Placeholders are numbered by how many values have been added so far, so
 * all fragments of one statement must share one SqlParams and be sent with its values.
 */
#include "rest/sql_fragments.h"

#include <QSet>

namespace tavrin::server {

// Stores the value and returns its placeholder, numbered from 1 by position, so the third value
// added becomes "$3".
QByteArray SqlParams::add(const QByteArray &value) {
    m_values.emplace_back(value);
    return '$' + QByteArray::number(qsizetype(m_values.size()));
}

// A null takes the next number just as add does, which keeps the numbering in step for mixed
// calls.
QByteArray SqlParams::addNull() {
    m_values.emplace_back(std::nullopt);
    return '$' + QByteArray::number(qsizetype(m_values.size()));
}

// Linear search by exact name that returns the first matching column or nullptr; fieldSql turns
// nullptr into a missing-column error.
const ColumnInfo *Relation::column(const QString &name) const {
    for (const auto &c : columns)
        if (c.name == name)
            return &c;
    return nullptr;
}

// Builds the text form of a one-dimensional array and quotes every element, so commas, braces and
// spaces inside an item stay part of it. Backslashes are escaped before quotes so the added
// backslashes are not doubled again: items a"b and c give {"a\"b","c"}. An empty vector gives
// "{}".
QByteArray arrayLiteral(const std::vector<QString> &items) {
    QByteArray out = "{";
    bool first = true;
    for (const QString &item : items) {
        if (!first)
            out += ',';
        first = false;
        QByteArray element = item.toUtf8();
        element.replace('\\', "\\\\").replace('"', "\\\"");
        out += '"' + element + '"';
    }
    return out + '}';
}

namespace {

// These type names are written into the SQL text and are not bound, so only these exact spellings
// are accepted. The set is built once, on first use.
const QSet<QString> &allowedCasts() {
    static const QSet<QString> casts = {
        QStringLiteral("text"),    QStringLiteral("varchar"),   QStringLiteral("int"),
        QStringLiteral("int2"),    QStringLiteral("int4"),      QStringLiteral("int8"),
        QStringLiteral("integer"), QStringLiteral("bigint"),    QStringLiteral("smallint"),
        QStringLiteral("numeric"), QStringLiteral("real"),      QStringLiteral("float4"),
        QStringLiteral("float8"),  QStringLiteral("boolean"),   QStringLiteral("bool"),
        QStringLiteral("json"),    QStringLiteral("jsonb"),     QStringLiteral("uuid"),
        QStringLiteral("date"),    QStringLiteral("timestamp"), QStringLiteral("timestamptz"),
        QStringLiteral("time"),    QStringLiteral("text[]"),    QStringLiteral("double precision"),
    };
    return casts;
}

// Rewrites the client's '*' wildcard as '%', so a*b becomes a%b; '%' and '_' already in the value
// are left as they are.
QByteArray likePattern(const QString &value) {
    QString pattern = value;
    pattern.replace(QLatin1Char('*'), QLatin1Char('%'));
    return pattern.toUtf8();
}

// Builds one comparison: the field expression, then the operator's right-hand side, with the value
// bound as a parameter.
SqlResult leafSql(const Filter &f, const Relation &relation, SqlParams &params) {
    auto field = fieldSql(f.field, relation, params);
    if (auto *error = std::get_if<RestError>(&field))
        return *error;
    const QByteArray lhs = std::get<QByteArray>(field);
    const QString &op = f.op;
    QByteArray sql;

    // Operators that map to one SQL operator between the field and a single value.
    static const std::map<QString, QByteArray> binary = {
        {QStringLiteral("eq"), "="},
        {QStringLiteral("neq"), "<>"},
        {QStringLiteral("gt"), ">"},
        {QStringLiteral("gte"), ">="},
        {QStringLiteral("lt"), "<"},
        {QStringLiteral("lte"), "<="},
        {QStringLiteral("like"), "LIKE"},
        {QStringLiteral("ilike"), "ILIKE"},
        {QStringLiteral("match"), "~"},
        {QStringLiteral("imatch"), "~*"},
        {QStringLiteral("cs"), "@>"},
        {QStringLiteral("cd"), "<@"},
        {QStringLiteral("ov"), "&&"},
        {QStringLiteral("sl"), "<<"},
        {QStringLiteral("sr"), ">>"},
        {QStringLiteral("nxr"), "&<"},
        {QStringLiteral("nxl"), "&>"},
        {QStringLiteral("adj"), "-|-"},
        {QStringLiteral("isdistinct"), "IS DISTINCT FROM"},
    };
    // like and ilike get the '*' to '%' rewrite in both the plain and the quantified form.
    const bool isLike = op == QLatin1String("like") || op == QLatin1String("ilike");

    if (op == QLatin1String("is")) {
        sql = lhs + " IS " + f.value.toUpper().toUtf8();
    } else if (op == QLatin1String("in")) {
        sql = lhs + " = ANY(" + params.add(arrayLiteral(f.list)) + ")";
    } else if (op == QLatin1String("fts") || op == QLatin1String("plfts") || op == QLatin1String("phfts") ||
               op == QLatin1String("wfts")) {
        // The modifier, when present, is a text-search configuration bound as regconfig. The value
        // is added first, so with no earlier parameters fts(english).cat becomes field @@
        // to_tsquery($2::regconfig, $1::text).
        const QByteArray function = op == QLatin1String("fts")     ? "to_tsquery"
                                    : op == QLatin1String("plfts") ? "plainto_tsquery"
                                    : op == QLatin1String("phfts") ? "phraseto_tsquery"
                                                                   : "websearch_to_tsquery";
        const QByteArray value = params.add(f.value);
        if (f.modifier.isEmpty())
            sql = lhs + " @@ " + function + "(" + value + "::text)";
        else
            sql =
                lhs + " @@ " + function + "(" + params.add(f.modifier) + "::regconfig, " + value + "::text)";
    } else if (!f.modifier.isEmpty()) {
        // eq(any).{a,b}: the value is an array literal written by the client.
        const QByteArray quantifier = f.modifier == QLatin1String("any") ? "ANY" : "ALL";
        // The client's array literal is bound unchanged apart from the like wildcard rewrite.
        QString literal = f.value;
        if (isLike)
            literal.replace(QLatin1Char('*'), QLatin1Char('%'));
        sql = lhs + ' ' + binary.at(op) + ' ' + quantifier + "(" + params.add(literal) + ")";
    } else {
        // An operator that is neither handled above nor in the table is refused as a parse error.
        const auto it = binary.find(op);
        if (it == binary.end())
            return parseError(QStringLiteral("unknown operator ") + op);
        const QByteArray value = isLike ? params.add(likePattern(f.value)) : params.add(f.value);
        sql = lhs + ' ' + it->second + ' ' + value;
    }
    // NOT wraps the finished comparison in parentheses, so it negates exactly this leaf.
    if (f.negated)
        sql = "NOT (" + sql + ")";
    return sql;
}

} // namespace

// Starts from the qualifier and the quoted column and appends one step per JSON path entry, where
// ->> yields text and -> yields json. A key that parses as an integer is bound as ::int so it
// indexes an array, and any other key as ::text so it names an object member: path items then 0 as
// text gives qualifier."col"->$1::text->>$2::int. Only the column is checked against the relation;
// path keys are not.
SqlResult fieldSql(const FieldRef &field, const Relation &relation, SqlParams &params) {
    if (!relation.column(field.column))
        return missingColumn(relation.name, field.column);
    QByteArray sql = relation.qualifier + '.' + quoteIdent(field.column);
    for (const JsonStep &step : field.path) {
        bool isIndex = false;
        step.key.toInt(&isIndex);
        sql += step.asText ? "->>" : "->";
        sql += isIndex ? params.add(step.key) + "::int" : params.add(step.key) + "::text";
    }
    return sql;
}

// Recurses through groups and wraps each child and the group in parentheses, so precedence comes
// only from the tree. Or joins with OR and any other group kind with AND. An empty Or becomes
// FALSE and an empty group of any other kind becomes TRUE. The first child error ends the walk.
SqlResult conditionSql(const Condition &condition, const Relation &relation, SqlParams &params) {
    if (condition.kind == Condition::Kind::Leaf)
        return leafSql(condition.leaf, relation, params);
    QByteArray sql;
    for (const Condition &child : condition.children) {
        auto part = conditionSql(child, relation, params);
        if (auto *error = std::get_if<RestError>(&part))
            return *error;
        if (!sql.isEmpty())
            sql += condition.kind == Condition::Kind::Or ? " OR " : " AND ";
        sql += '(' + std::get<QByteArray>(part) + ')';
    }
    if (sql.isEmpty())
        sql = condition.kind == Condition::Kind::Or ? "FALSE" : "TRUE";
    sql = '(' + sql + ')';
    if (condition.negated)
        sql = "NOT " + sql;
    return sql;
}

// Top-level conditions are ANDed; when there are none the result is "TRUE", so a WHERE clause can
// always be built from it.
SqlResult conditionsSql(const std::vector<Condition> &conditions, const Relation &relation,
                        SqlParams &params) {
    QByteArray sql;
    for (const Condition &condition : conditions) {
        auto part = conditionSql(condition, relation, params);
        if (auto *error = std::get_if<RestError>(&part))
            return *error;
        if (!sql.isEmpty())
            sql += " AND ";
        sql += '(' + std::get<QByteArray>(part) + ')';
    }
    return sql.isEmpty() ? QByteArray("TRUE") : sql;
}

// A star expands to every known column quoted by name, or to qualifier.* when the relation lists
// no columns. Any other item gets an optional checked cast and an AS name, taken from the alias,
// else the last JSON key, else the column: data->name with no alias comes out AS "name".
SqlResult selectListSql(const std::vector<SelectItem> &items, const Relation &relation, SqlParams &params) {
    QByteArray sql;
    auto append = [&sql](const QByteArray &part) {
        if (!sql.isEmpty())
            sql += ", ";
        sql += part;
    };
    for (const SelectItem &item : items) {
        if (item.star) {
            if (relation.columns.empty()) {
                append(relation.qualifier + ".*");
                continue;
            }
            for (const ColumnInfo &c : relation.columns)
                append(relation.qualifier + '.' + quoteIdent(c.name));
            continue;
        }
        auto field = fieldSql(item.field, relation, params);
        if (auto *error = std::get_if<RestError>(&field))
            return *error;
        QByteArray expr = std::get<QByteArray>(field);
        if (!item.cast.isEmpty()) {
            if (!allowedCasts().contains(item.cast))
                return parseError(QStringLiteral("unsupported cast: ") + item.cast);
            expr = "CAST(" + expr + " AS " + item.cast.toUtf8() + ")";
        }
        QString name = item.alias;
        if (name.isEmpty())
            name = item.field.path.empty() ? item.field.column : item.field.path.back().key;
        append(expr + " AS " + quoteIdent(name));
    }
    return sql;
}

// Each item becomes its field plus ASC or DESC. NULLS FIRST or NULLS LAST is added only when the
// item sets it, otherwise the database default for that direction applies. No items give an empty
// fragment.
SqlResult orderSql(const std::vector<OrderItem> &items, const Relation &relation, SqlParams &params) {
    QByteArray sql;
    for (const OrderItem &item : items) {
        auto field = fieldSql(item.field, relation, params);
        if (auto *error = std::get_if<RestError>(&field))
            return *error;
        if (!sql.isEmpty())
            sql += ", ";
        sql += std::get<QByteArray>(field) + (item.descending ? " DESC" : " ASC");
        if (item.nullsFirst)
            sql += *item.nullsFirst ? " NULLS FIRST" : " NULLS LAST";
    }
    return sql;
}

} // namespace tavrin::server
