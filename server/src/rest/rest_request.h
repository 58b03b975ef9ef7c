#pragma once

#include "http/http_types.h"
#include "rest/query_parser.h"

#include <set>

namespace tavrin::server {

struct Preferences {
    enum class Return { Unspecified, Minimal, Representation, HeadersOnly };
    enum class Resolution { None, MergeDuplicates, IgnoreDuplicates };
    Return returnMode = Return::Unspecified;
    Resolution resolution = Resolution::None;
    bool count = false; // exact, planned and estimated are all answered with an exact count
    bool missingDefault = false;
    bool rollback = false;
    QByteArrayList applied;
};

// A /rest/v1 request read into its parts; names are not yet checked against the catalogue.
struct RestCall {
    bool isRpc = false;
    QString name;
    QByteArray method; // GET, POST, PATCH, DELETE
    std::vector<SelectItem> select;
    std::vector<Condition> filters;
    std::vector<OrderItem> order;
    std::optional<qint64> limit;
    qint64 offset = 0;
    std::optional<std::vector<QString>> columns;
    std::optional<std::vector<QString>> onConflict;
    Preferences prefer;
    bool singleObject = false;
    // Query parameters that name arguments of a procedure called with GET.
    std::vector<std::pair<QString, QString>> queryArgs;
};

// rpcArgNames: the argument names of the procedures the path names (GET calls pass their
// arguments as query parameters; every other parameter is a filter).
Parsed<RestCall> readRestCall(const HttpRequest &request, const QString &subPath,
                              const std::set<QString> &rpcArgNames, int maxRows);
Preferences readPreferences(const QByteArray &header);

} // namespace tavrin::server
