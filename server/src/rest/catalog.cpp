/*
 * Reads the "public" schema from the system catalogues into a Catalog that the API checks names
 * against. load runs two queries that each return one JSON array as text, parses each array, and
 * turns each element into a TableInfo or, through functionFrom, a FunctionInfo. Three plain
 * queries then fill the published-table set, the roles that escape row security and the pgcrypto
 * schema. The lookup methods only read the finished containers, so a loaded Catalog is shared as
 * const and replaced whole rather than edited.
 */
#include "rest/catalog.h"

#include "http/http_types.h"

#include <algorithm>

namespace tavrin::server {

namespace {

// Yields one text value: a JSON array with an object per ordinary table, view, materialized view,
// partitioned or foreign table. Columns follow attnum and skip system and dropped ones, pk follows
// the key's constraint order, and policies keeps only those for select or all commands. A policy
// without a condition gives an empty "using". coalesce turns an empty result into '[]' so
// parseJson always sees an array.
const char *const kTablesSql = R"SQL(
select coalesce(json_agg(json_build_object(
  'name', c.relname,
  'view', c.relkind in ('v', 'm'),
  'rls', c.relrowsecurity,
  'columns', (select coalesce(json_agg(json_build_object(
                 'name', a.attname, 'type', format_type(a.atttypid, a.atttypmod),
                 'default', a.atthasdef, 'notnull', a.attnotnull) order by a.attnum), '[]')
                from pg_attribute a
               where a.attrelid = c.oid and a.attnum > 0 and not a.attisdropped),
  'pk', (select coalesce(json_agg(a.attname order by k.o), '[]')
           from pg_constraint con
           cross join lateral unnest(con.conkey) with ordinality as k (n, o)
           join pg_attribute a on a.attrelid = c.oid and a.attnum = k.n
          where con.conrelid = c.oid and con.contype = 'p'),
  'policies', (select coalesce(json_agg(json_build_object(
                  'permissive', p.polpermissive,
                  'roles', (select coalesce(json_agg(r.rolname), '[]')
                              from pg_roles r where r.oid = any (p.polroles)),
                  'using', coalesce(pg_get_expr(p.polqual, p.polrelid), ''))), '[]')
                 from pg_policy p
                where p.polrelid = c.oid and p.polcmd in ('r', '*')))), '[]')::text
  from pg_class c
  join pg_namespace n on n.oid = c.relnamespace
 where n.nspname = 'public' and c.relkind in ('r', 'v', 'm', 'p', 'f')
)SQL";

// Same one-value JSON shape for plain functions only (prokind 'f'). argtypes takes proallargtypes
// when output arguments exist, otherwise the input types, so it lines up with argmodes. argmodes
// is JSON null when every argument is an input. relcolumns is filled only when the return type is
// backed by a relation.
const char *const kFunctionsSql = R"SQL(
select coalesce(json_agg(json_build_object(
  'name', p.proname,
  'set', p.proretset,
  'volatile', p.provolatile = 'v',
  'rettype', format_type(p.prorettype, null),
  'void', p.prorettype = 'void'::regtype,
  'typtype', t.typtype,
  'nargs', p.pronargs,
  'ndefaults', p.pronargdefaults,
  'argnames', coalesce(to_json(p.proargnames), '[]'),
  'argmodes', coalesce(to_json(p.proargmodes::text[]), 'null'),
  'argtypes', (select coalesce(json_agg(format_type(x, null) order by o), '[]')
                 from unnest(coalesce(p.proallargtypes, p.proargtypes::oid[])) with ordinality as u (x, o)),
  'relcolumns', (select coalesce(json_agg(json_build_object(
                    'name', a.attname, 'type', format_type(a.atttypid, a.atttypmod)) order by a.attnum), '[]')
                   from pg_attribute a
                  where t.typrelid <> 0 and a.attrelid = t.typrelid and a.attnum > 0 and not a.attisdropped))), '[]')::text
  from pg_proc p
  join pg_namespace n on n.oid = p.pronamespace
  join pg_type t on t.oid = p.prorettype
 where n.nspname = 'public' and p.prokind = 'f'
)SQL";

// A missing key or a value of another type, such as JSON null, reads as an empty QString.
QString str(const Json &j, const char *key) {
    const auto it = j.find(key);
    if (it == j.end() || !it->is_string())
        return {};
    return QString::fromStdString(it->get<std::string>());
}

// Only a present JSON true counts; a missing key, null or any non-boolean value gives false.
bool flag(const Json &j, const char *key) {
    const auto it = j.find(key);
    return it != j.end() && it->is_boolean() && it->get<bool>();
}

// A SQL NULL result becomes an empty array so callers can loop without checking; malformed text is
// not caught here.
Json parseJson(const PgValue &value) {
    if (!value)
        return Json::array();
    return Json::parse(value->constBegin(), value->constEnd());
}

// Argument modes are 'i' input, 'o' output, 'b' both, 'v' variadic and 't' table column; inputs
// become args and outputs become candidate result columns.
FunctionInfo functionFrom(const Json &f) {
    FunctionInfo info;
    info.name = str(f, "name");
    info.returnsSet = flag(f, "set");
    info.isVolatile = flag(f, "volatile");
    info.returnType = str(f, "rettype");
    const Json &names = f["argnames"];
    const Json &modes = f["argmodes"];
    const Json &types = f["argtypes"];
    const int ndefaults = f["ndefaults"].get<int>();
    std::vector<FunctionArg> inputs;
    for (size_t i = 0; i < types.size(); ++i) {
        // A null argmodes means every argument is an input, and argtypes then holds only input
        // types.
        const std::string mode = modes.is_array() ? modes[i].get<std::string>() : std::string("i");
        // An unnamed argument, or a names array shorter than types, gives an empty name.
        const QString name =
            i < names.size() ? QString::fromStdString(names[i].get<std::string>()) : QString();
        const QString type = QString::fromStdString(types[i].get<std::string>());
        // A 'b' argument passes both checks and lands in both lists.
        if (mode == "i" || mode == "b" || mode == "v")
            inputs.push_back({name, type, false});
        if (mode == "o" || mode == "b" || mode == "t")
            info.outColumns.push_back({name, type, false, false});
    }
    // The defaults belong to the trailing inputs: with three inputs and ndefaults 1, i = 2 gives 3
    // - 2 = 1 <= 1 and is marked, while i = 1 gives 2 > 1 and is not.
    for (size_t i = 0; i < inputs.size(); ++i)
        inputs[i].hasDefault = int(inputs.size() - i) <= ndefaults;
    info.args = std::move(inputs);

    // The checks run in order: void first, then more than one out column as a composite with those
    // columns. A single out column falls through, so it is replaced by the relation's columns or
    // dropped as a scalar.
    if (flag(f, "void")) {
        info.returns = FunctionInfo::Returns::Void;
    } else if (info.outColumns.size() > 1) {
        info.returns = FunctionInfo::Returns::Composite;
    } else if (str(f, "typtype") == QLatin1String("c")) {
        info.returns = FunctionInfo::Returns::Composite;
        info.outColumns.clear();
        for (const Json &c : f["relcolumns"])
            info.outColumns.push_back({str(c, "name"), str(c, "type"), false, false});
    } else {
        info.returns = FunctionInfo::Returns::Scalar;
        info.outColumns.clear();
    }
    return info;
}

} // namespace

// Exact, case-sensitive linear search; the pointer lives as long as the TableInfo.
const ColumnInfo *TableInfo::column(const QString &name) const {
    for (const auto &c : columns)
        if (c.name == name)
            return &c;
    return nullptr;
}

const ColumnInfo *FunctionInfo::outColumn(const QString &name) const {
    for (const auto &c : outColumns)
        if (c.name == name)
            return &c;
    return nullptr;
}

// nullptr when no table or view of that exact name was loaded.
const TableInfo *Catalog::table(const QString &name) const {
    const auto it = m_tables.find(name);
    return it == m_tables.end() ? nullptr : &it->second;
}

// Overloads share a name in the multimap; an unknown name gives an empty vector.
std::vector<const FunctionInfo *> Catalog::functions(const QString &name) const {
    std::vector<const FunctionInfo *> out;
    const auto [from, to] = m_functions.equal_range(name);
    for (auto it = from; it != to; ++it)
        out.push_back(&it->second);
    return out;
}

// The key matches the "schema.table" text built by the publication query in load.
bool Catalog::isPublished(const QString &schema, const QString &table) const {
    return m_published.count(schema + QLatin1Char('.') + table) > 0;
}

// Empty when the table has no row security, the role is unrestricted, any applicable permissive
// policy has no condition, or fewer than two conditions remain. Restrictive policies are skipped.
// Example: policies "a" and "b" for role r give {a, b}; adding one with an empty condition gives
// {}.
std::vector<QString> Catalog::readArms(const TableInfo &table, const QByteArray &role) const {
    const QString name = QString::fromUtf8(role);
    if (!table.rowSecurity || m_unrestrictedRoles.count(name) > 0)
        return {};
    std::vector<QString> arms;
    for (const PolicyInfo &p : table.selectPolicies) {
        // A policy with no roles listed applies to every role; otherwise the role name must appear
        // exactly.
        const bool applies =
            p.roles.empty() || std::find(p.roles.begin(), p.roles.end(), name) != p.roles.end();
        if (!p.permissive || !applies)
            continue;
        // A rule that lets every row through leaves nothing to split.
        if (p.usingExpression.isEmpty())
            return {};
        arms.push_back(p.usingExpression);
    }
    if (arms.size() < 2)
        return {};
    return arms;
}

std::shared_ptr<const Catalog> Catalog::load(PgConnection &connection) {
    auto catalog = std::make_shared<Catalog>();
    for (const Json &t : parseJson(connection.exec(kTablesSql).scalar())) {
        TableInfo table;
        table.name = str(t, "name");
        table.isView = flag(t, "view");
        table.rowSecurity = flag(t, "rls");
        for (const Json &c : t["columns"])
            table.columns.push_back({str(c, "name"), str(c, "type"), flag(c, "default"), flag(c, "notnull")});
        for (const Json &k : t["pk"])
            table.primaryKey.push_back(QString::fromStdString(k.get<std::string>()));
        for (const Json &p : t["policies"]) {
            PolicyInfo policy;
            policy.permissive = flag(p, "permissive");
            for (const Json &r : p["roles"])
                policy.roles.push_back(QString::fromStdString(r.get<std::string>()));
            policy.usingExpression = str(p, "using");
            table.selectPolicies.push_back(std::move(policy));
        }
        // emplace keeps the first entry if a name repeats.
        catalog->m_tables.emplace(table.name, std::move(table));
    }
    for (const Json &f : parseJson(connection.exec(kFunctionsSql).scalar())) {
        FunctionInfo info = functionFrom(f);
        catalog->m_functions.emplace(info.name, std::move(info));
    }
    // Only members of the supabase_realtime publication count as published; NULL rows are skipped.
    const PgRows published = connection.exec("select schemaname || '.' || tablename from "
                                             "pg_publication_tables where pubname = 'supabase_realtime'");
    for (const auto &row : published.rows)
        if (row[0])
            catalog->m_published.insert(QString::fromUtf8(*row[0]));
    const PgRows unrestricted =
        connection.exec("select rolname from pg_roles where rolsuper or rolbypassrls");
    for (const auto &row : unrestricted.rows)
        if (row[0])
            catalog->m_unrestrictedRoles.insert(QString::fromUtf8(*row[0]));
    // Without pgcrypto installed, the schema name set in the header stays in place.
    const PgValue crypto = connection
                               .exec("select n.nspname from pg_extension e join pg_namespace n "
                                     "on n.oid = e.extnamespace where e.extname = 'pgcrypto'")
                               .scalar();
    if (crypto)
        catalog->m_cryptoSchema = QString::fromUtf8(*crypto);
    return catalog;
}

// Doubles each embedded double quote and wraps the result in quotes: a"b becomes "a""b".
QByteArray quoteIdent(const QString &name) {
    QByteArray utf8 = name.toUtf8();
    // A NUL would cut the statement short inside libpq; names never contain one.
    utf8.removeIf([](char c) { return c == '\0'; });
    utf8.replace('"', "\"\"");
    return '"' + utf8 + '"';
}

} // namespace tavrin::server
