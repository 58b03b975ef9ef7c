#pragma once

#include "db/pg_connection.h"
#include "rest/catalog.h"
#include "rest/query_parser.h"

#include <functional>

namespace tavrin::server {

// Collects the values of a statement; each becomes $n, never part of the SQL text.
class SqlParams {
public:
    QByteArray add(const QByteArray &value);
    QByteArray add(const QString &value) { return add(value.toUtf8()); }
    QByteArray addNull();
    const PgParams &values() const { return m_values; }
    PgParams take() { return std::move(m_values); }

private:
    PgParams m_values;
};

// The relation a request's names are resolved against.
struct Relation {
    QString name;         // for error messages
    QByteArray qualifier; // SQL alias of the relation in the statement
    std::vector<ColumnInfo> columns;

    const ColumnInfo *column(const QString &name) const;
};

using SqlResult = Parsed<QByteArray>;

SqlResult fieldSql(const FieldRef &field, const Relation &relation, SqlParams &params);
SqlResult conditionSql(const Condition &condition, const Relation &relation, SqlParams &params);
// "a AND b AND ..." of every condition, or "TRUE".
SqlResult conditionsSql(const std::vector<Condition> &conditions, const Relation &relation,
                        SqlParams &params);
SqlResult selectListSql(const std::vector<SelectItem> &items, const Relation &relation, SqlParams &params);
SqlResult orderSql(const std::vector<OrderItem> &items, const Relation &relation, SqlParams &params);

// A PostgreSQL array literal of the given elements, each quoted and escaped.
QByteArray arrayLiteral(const std::vector<QString> &items);

} // namespace tavrin::server
