#pragma once

#include "http/http_types.h"
#include "rest/catalog.h"

#include <QStringList>
#include <optional>
#include <variant>

namespace tavrin::server {

// One "column=op.value" condition of a postgres_changes subscription.
struct ChangeFilter {
    QString column;
    QString op; // eq, neq, lt, lte, gt, gte, in
    QStringList values;

    bool matches(const Json &record) const;
};

// nullopt in the variant means "no filter"; a string is the parse error.
std::variant<std::optional<ChangeFilter>, QString> parseChangeFilter(const QString &text);

// The SQL that tells whether the current role (already switched) may read a row given as
// JSON ($1), following the table's read policies. Empty when the table is unknown.
QByteArray rowVisibilitySql(const TableInfo &table, const QByteArray &role);

} // namespace tavrin::server
