#pragma once

#include "db/pg_connection.h"

#include <QString>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace tavrin::server {

struct ColumnInfo {
    QString name;
    QString type; // as format_type() writes it, e.g. "timestamp with time zone", "text[]"
    bool hasDefault = false;
    bool notNull = false;
};

struct PolicyInfo {
    bool permissive = true;
    std::vector<QString> roles; // empty: every role
    QString usingExpression;    // empty: true
};

struct TableInfo {
    QString name;
    bool isView = false;
    bool rowSecurity = false;
    std::vector<ColumnInfo> columns;
    std::vector<QString> primaryKey;
    std::vector<PolicyInfo> selectPolicies;

    const ColumnInfo *column(const QString &name) const;
};

struct FunctionArg {
    QString name;
    QString type;
    bool hasDefault = false;
};

struct FunctionInfo {
    enum class Returns { Void, Scalar, Composite };
    QString name;
    std::vector<FunctionArg> args;
    Returns returns = Returns::Scalar;
    bool returnsSet = false;
    bool isVolatile = true;
    QString returnType;
    std::vector<ColumnInfo> outColumns; // for composite results

    const ColumnInfo *outColumn(const QString &name) const;
};

// What the API may name: tables, views and functions of schema "public" with their columns,
// keys and read policies. Request identifiers are checked against it before any SQL is built.
class Catalog {
public:
    const TableInfo *table(const QString &name) const;
    std::vector<const FunctionInfo *> functions(const QString &name) const;
    bool isPublished(const QString &schema, const QString &table) const;
    // The sides of the read rule `role` is held to on `table`: the conditions of the
    // permissive read policies that apply to it (any one of them lets a row through). Empty
    // when row security does not apply to the role or the table has a single such rule.
    std::vector<QString> readArms(const TableInfo &table, const QByteArray &role) const;
    const QString &cryptoSchema() const { return m_cryptoSchema; }

    // Reads the catalogue over a connection (on a worker thread).
    static std::shared_ptr<const Catalog> load(PgConnection &connection);

private:
    std::map<QString, TableInfo> m_tables;
    std::multimap<QString, FunctionInfo> m_functions;
    std::set<QString> m_published;         // "schema.table"
    std::set<QString> m_unrestrictedRoles; // superusers and roles that bypass row security
    QString m_cryptoSchema = QStringLiteral("extensions");
};

QByteArray quoteIdent(const QString &name);

} // namespace tavrin::server

namespace tavrin::server {

// The current catalogue; replaced as a whole when it is read again.
class CatalogStore {
public:
    std::shared_ptr<const Catalog> get() const { return m_current; }
    void set(std::shared_ptr<const Catalog> catalog) { m_current = std::move(catalog); }

private:
    std::shared_ptr<const Catalog> m_current = std::make_shared<Catalog>();
};

} // namespace tavrin::server
