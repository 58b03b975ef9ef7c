#pragma once

// The query string of a REST request in the PostgREST conventions: horizontal filters, logical
// trees, order, paging and the other parameters, with the quoting the list and tree syntax needs
// and a strict percent-encoding of every key and value.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <variant>
#include <vector>

namespace tavrin::rest {

// Every byte outside A-Z a-z 0-9 - . _ ~ becomes %XX (UTF-8), so "+" goes as %2B and a space as
// %20: the server reads a bare "+" as a space.
QByteArray percentEncode(const QString &text);

// A value inside "in.(...)" or a logical tree: wrapped in double quotes, with \ and " escaped by
// a backslash, whenever it holds one of , ( ) " \, starts or ends with whitespace, starts with
// '{', or is empty; else unchanged. (The server keeps unquoted spaces and reads an unquoted '{'
// as the start of an array literal.)
QString quoteListElement(const QString &value);

// "(a,b,...)" with quoteListElement applied to every element.
QString listLiteral(const QStringList &values);

// A PostgreSQL array literal: every element in double quotes, \ and " escaped: {"a","b c"}.
QString arrayLiteral(const QStringList &values);

// The text form of a filter value: texts as they are, booleans "true"/"false", numbers in
// decimal.
struct FilterValue {
    QString text;

    FilterValue(QString value)
        : text(std::move(value)) {}
    FilterValue(const char *value)
        : text(QString::fromUtf8(value)) {}
    FilterValue(bool value)
        : text(value ? QStringLiteral("true") : QStringLiteral("false")) {}
    FilterValue(int value)
        : text(QString::number(value)) {}
    FilterValue(qint64 value)
        : text(QString::number(value)) {}
};

enum class IsValue { Null, True, False, Unknown };

// One condition on one column: `column=op.value` as a parameter, `column.op.value` in a tree.
class Filter {
public:
    static Filter eq(QString column, FilterValue value) {
        return scalar(std::move(column), "eq", value.text);
    }
    static Filter neq(QString column, FilterValue value) {
        return scalar(std::move(column), "neq", value.text);
    }
    static Filter gt(QString column, FilterValue value) {
        return scalar(std::move(column), "gt", value.text);
    }
    static Filter gte(QString column, FilterValue value) {
        return scalar(std::move(column), "gte", value.text);
    }
    static Filter lt(QString column, FilterValue value) {
        return scalar(std::move(column), "lt", value.text);
    }
    static Filter lte(QString column, FilterValue value) {
        return scalar(std::move(column), "lte", value.text);
    }
    // Patterns use '*' as the wildcard (the server turns it into '%').
    static Filter like(QString column, QString pattern) { return scalar(std::move(column), "like", pattern); }
    static Filter ilike(QString column, QString pattern) {
        return scalar(std::move(column), "ilike", pattern);
    }
    static Filter match(QString column, QString regex) { return scalar(std::move(column), "match", regex); }
    static Filter imatch(QString column, QString regex) { return scalar(std::move(column), "imatch", regex); }
    static Filter is(QString column, IsValue value);
    static Filter isDistinct(QString column, FilterValue value) {
        return scalar(std::move(column), "isdistinct", value.text);
    }
    static Filter in(QString column, const QStringList &values);
    // Array columns: contains all / is contained in / overlaps.
    static Filter contains(QString column, const QStringList &values);
    static Filter containedBy(QString column, const QStringList &values);
    static Filter overlaps(QString column, const QStringList &values);
    // json/jsonb columns: contains / is contained in the given JSON value.
    static Filter containsJson(QString column, const nlohmann::ordered_json &value);
    static Filter containedByJson(QString column, const nlohmann::ordered_json &value);
    // Full-text search; `config` is the text-search configuration, may be empty.
    enum class TextSearch { Fts, Plain, Phrase, Websearch };
    static Filter textSearch(QString column, QString query, TextSearch kind = TextSearch::Fts,
                             QString config = {});

    // The same condition negated ("not.eq.5").
    Filter negated() const;

    const QString &column() const noexcept { return m_column; }
    // The value of the `column=` parameter.
    QString paramValue() const;
    // The leaf of a logical tree.
    QString treeLeaf() const;

private:
    Filter(QString column, QString op, QString value, bool valueIsList)
        : m_column(std::move(column))
        , m_op(std::move(op))
        , m_value(std::move(value))
        , m_valueIsList(valueIsList) {}
    static Filter scalar(QString column, const char *op, QString value) {
        return Filter(std::move(column), QString::fromLatin1(op), std::move(value), false);
    }

    QString m_column;
    QString m_op;
    QString m_value;    // the literal after "op."
    bool m_valueIsList; // already in "(...)" form, quoted element by element
    bool m_negated = false;
};

// or=(...) / and=(...) with leaves and nested trees.
class FilterTree {
public:
    using Node = std::variant<Filter, FilterTree>;

    static FilterTree anyOf(std::vector<Node> nodes) { return FilterTree(false, std::move(nodes)); }
    static FilterTree allOf(std::vector<Node> nodes) { return FilterTree(true, std::move(nodes)); }
    FilterTree negated() const;

    // "or" / "and" / "not.or" / "not.and"
    QString paramKey() const;
    // "(a.eq.1,b.is.null)"
    QString paramValue() const;

private:
    FilterTree(bool all, std::vector<Node> nodes)
        : m_all(all)
        , m_nodes(std::move(nodes)) {}
    // "or(...)" / "not.and(...)" as a nested node
    QString nested() const;

    bool m_all;
    bool m_negated = false;
    std::vector<Node> m_nodes;
};

enum class Direction { Ascending, Descending };
enum class Nulls { Default, First, Last };

struct OrderTerm {
    QString column;
    Direction direction = Direction::Ascending;
    Nulls nulls = Nulls::Default;

    // "created_at.desc.nullslast"
    QString text() const;
};

// Removes whitespace outside double quotes from a select list, as the server expects it.
QString cleanSelect(const QString &columns);

// The query parameters of one request, in order; one key may occur more than once (two filters
// on the same column are ANDed).
class Query {
public:
    void add(QString key, QString value);
    // `embed`: the embedded resource the parameter belongs to ("collections.name=eq.x").
    void addFilter(const Filter &filter, const QString &embed = {});
    void addTree(const FilterTree &tree, const QString &embed = {});
    bool contains(const QString &key) const;
    void set(const QString &key, QString value); // replaces every earlier value of the key

    const QList<QPair<QString, QString>> &items() const noexcept { return m_items; }
    bool isEmpty() const noexcept { return m_items.isEmpty(); }
    // key=value&key=value, every key and value strictly percent-encoded
    QByteArray encoded() const;

private:
    QList<QPair<QString, QString>> m_items;
};

} // namespace tavrin::rest
