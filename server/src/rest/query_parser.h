#pragma once

#include "rest/rest_errors.h"

#include <QString>
#include <optional>
#include <variant>
#include <vector>

namespace tavrin::server {

struct JsonStep {
    bool asText = false; // ->> rather than ->
    QString key;
};

// A column, optionally followed by JSON path steps.
struct FieldRef {
    QString column;
    std::vector<JsonStep> path;
};

struct SelectItem {
    bool star = false;
    FieldRef field;
    QString alias;
    QString cast;
};

struct Filter {
    FieldRef field;
    bool negated = false;
    QString
        op; // eq, neq, gt, gte, lt, lte, like, ilike, match, imatch, is, isdistinct, in, cs, cd, ov, fts...
    QString modifier; // "any" or "all" (eq(any) ...), or the text search configuration for fts ops
    QString value;
    std::vector<QString> list; // the elements of in.(...)
};

struct Condition {
    enum class Kind { Leaf, And, Or };
    Kind kind = Kind::Leaf;
    bool negated = false;
    Filter leaf;
    std::vector<Condition> children;
};

struct OrderItem {
    FieldRef field;
    bool descending = false;
    std::optional<bool> nullsFirst;
};

template <typename T> using Parsed = std::variant<T, RestError>;

Parsed<std::vector<SelectItem>> parseSelect(const QString &text);
// A "column=op.value" query item.
Parsed<Condition> parseFilter(const QString &key, const QString &value);
// "or"/"and"/"not.or"/"not.and" with their "(...)" value.
Parsed<Condition> parseLogic(const QString &key, const QString &value);
Parsed<std::vector<OrderItem>> parseOrder(const QString &text);
// A comma-separated list of column names, each optionally double-quoted.
Parsed<std::vector<QString>> parseColumnList(const QString &text);
Parsed<FieldRef> parseField(const QString &text);

bool isLogicKey(const QString &key);

} // namespace tavrin::server
