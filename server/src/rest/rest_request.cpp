/*
 * Turns an HTTP request under /rest/v1 into a RestCall. The path picks a table or a procedure, the
 * Accept header picks object or array output, and the Prefer header becomes Preferences. Each
 * query parameter goes to the select, order, paging, column-list, logic or filter parser, and the
 * first parser error is returned as the whole result. After the parameters, a GET's Range header
 * is folded into offset and limit. Last, the server's row cap clamps the limit of reads and
 * procedure calls.
 */
#include "rest/rest_request.h"

#include <QRegularExpression>

namespace tavrin::server {

namespace {

// Builds a 416 reply with code PGRST103; it is used for a negative limit and for a Range whose end
// is before its start.
RestError rangeError(const QString &message) {
    return RestError{416, "PGRST103", message, std::nullopt, std::nullopt};
}

// Trims whitespace, then parses a signed 64-bit integer. Text that is not a number, including an
// empty string, gives nullopt, so the caller can report a parse error that quotes the raw value.
std::optional<qint64> readInteger(const QString &text) {
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return n;
}

// Gives the RestError held by a Parsed result, or null when it holds a value, so callers can
// return early before std::get.
template <typename T> const RestError *errorOf(const Parsed<T> &parsed) {
    return std::get_if<RestError>(&parsed);
}

} // namespace

// Items are split on commas and trimmed. Unknown items hit the continue and are never added to
// applied, which later becomes the Preference-Applied header. When two items of the same kind
// appear, the later one wins: "return=minimal, return=representation" ends as Representation, yet
// both items are listed in applied.
Preferences readPreferences(const QByteArray &header) {
    Preferences p;
    for (const QByteArray &raw : header.split(',')) {
        const QByteArray item = raw.trimmed();
        if (item == "return=minimal") {
            p.returnMode = Preferences::Return::Minimal;
        } else if (item == "return=representation") {
            p.returnMode = Preferences::Return::Representation;
        } else if (item == "return=headers-only") {
            p.returnMode = Preferences::Return::HeadersOnly;
        } else if (item == "count=exact" || item == "count=planned" || item == "count=estimated") {
            // All three count modes set the same flag.
            p.count = true;
        } else if (item == "resolution=merge-duplicates") {
            p.resolution = Preferences::Resolution::MergeDuplicates;
        } else if (item == "resolution=ignore-duplicates") {
            p.resolution = Preferences::Resolution::IgnoreDuplicates;
        } else if (item == "missing=default") {
            p.missingDefault = true;
        } else if (item == "tx=rollback") {
            p.rollback = true;
        } else {
            continue;
        }
        p.applied << item;
    }
    return p;
}

Parsed<RestCall> readRestCall(const HttpRequest &request, const QString &subPath,
                              const std::set<QString> &rpcArgNames, int maxRows) {
    RestCall call;
    call.method = request.method;
    // The "rpc/" prefix is dropped from the name, so "rpc/add_them" gives the name "add_them" with
    // isRpc set.
    if (subPath.startsWith(QLatin1String("rpc/"))) {
        call.isRpc = true;
        call.name = subPath.mid(4);
    } else {
        call.name = subPath;
    }

    const QByteArray accept = request.header("accept");
    if (accept.contains("application/vnd.pgrst.object+json")) {
        call.singleObject = true;
    } else if (!accept.isEmpty() && !accept.contains("application/json") && !accept.contains("*/*") &&
               !accept.contains("application/*")) {
        return RestError{406, "PGRST107",
                         QStringLiteral("None of these media types are available: ") +
                             QString::fromUtf8(accept),
                         std::nullopt, std::nullopt};
    }
    call.prefer = readPreferences(request.joinedHeader("prefer"));

    bool selectGiven = false;
    for (const auto &[key, value] : request.query) {
        // The apikey parameter is never read as a filter.
        if (key == QLatin1String("apikey"))
            continue;
        if (key == QLatin1String("select")) {
            auto parsed = parseSelect(value);
            if (const auto *e = errorOf(parsed))
                return *e;
            call.select = std::get<std::vector<SelectItem>>(std::move(parsed));
            selectGiven = true;
        } else if (key == QLatin1String("order")) {
            auto parsed = parseOrder(value);
            if (const auto *e = errorOf(parsed))
                return *e;
            auto items = std::get<std::vector<OrderItem>>(std::move(parsed));
            // Repeated order parameters append, so "order=a&order=b" sorts by a first and then by
            // b.
            call.order.insert(call.order.end(), items.begin(), items.end());
        } else if (key == QLatin1String("limit")) {
            const auto n = readInteger(value);
            if (!n)
                return parseError(QStringLiteral("\"failed to parse limit (%1)\"").arg(value));
            // A negative limit is a range error (416), while text that is not a number is a parse
            // error. A negative offset counts as a parse error.
            if (*n < 0)
                return rangeError(QStringLiteral("Requested range not satisfiable"));
            call.limit = *n;
        } else if (key == QLatin1String("offset")) {
            const auto n = readInteger(value);
            if (!n || *n < 0)
                return parseError(QStringLiteral("\"failed to parse offset (%1)\"").arg(value));
            call.offset = *n;
        } else if (key == QLatin1String("columns")) {
            auto parsed = parseColumnList(value);
            if (const auto *e = errorOf(parsed))
                return *e;
            call.columns = std::get<std::vector<QString>>(std::move(parsed));
        } else if (key == QLatin1String("on_conflict")) {
            auto parsed = parseColumnList(value);
            if (const auto *e = errorOf(parsed))
                return *e;
            call.onConflict = std::get<std::vector<QString>>(std::move(parsed));
        } else if (isLogicKey(key)) {
            auto parsed = parseLogic(key, value);
            if (const auto *e = errorOf(parsed))
                return *e;
            call.filters.push_back(std::get<Condition>(std::move(parsed)));
        } else if (call.isRpc && call.method == "GET" && rpcArgNames.count(key)) {
            call.queryArgs.emplace_back(key, value);
        } else if (key.contains(QLatin1Char('.')) && !key.contains(QLatin1String("->"))) {
            const QString embed = key.section(QLatin1Char('.'), 0, 0);
            return RestError{
                400, "PGRST108",
                QStringLiteral("'%1' is not an embedded resource in this request").arg(embed), std::nullopt,
                QStringLiteral("Verify that '%1' is included in the 'select' query parameter.").arg(embed)};
        } else {
            auto parsed = parseFilter(key, value);
            if (const auto *e = errorOf(parsed))
                return *e;
            call.filters.push_back(std::get<Condition>(std::move(parsed)));
        }
    }
    // Without a select parameter, the call gets one default select item.
    if (!selectGiven)
        call.select.push_back(SelectItem{true, {}, {}, {}});

    // The Range header counts only on reads.
    const QByteArray range = request.header("range").trimmed();
    // Only "first-last" or "first-" shapes are used; other Range values are ignored without error.
    // Example: offset 0, limit 10, Range "5-20" gives from = 5, limitEnd = 0+10-1 = 9 (from the
    // query offset before it is replaced), to = min(20, 9) = 9, so offset 5 and limit 5.
    if (call.method == "GET" && !range.isEmpty()) {
        static const QRegularExpression shape(QStringLiteral("^(\\d+)-(\\d*)$"));
        const auto match = shape.match(QString::fromLatin1(range));
        if (match.hasMatch()) {
            const qint64 first = match.captured(1).toLongLong();
            const std::optional<qint64> last = match.captured(2).isEmpty()
                                                   ? std::nullopt
                                                   : std::optional<qint64>(match.captured(2).toLongLong());
            if (last && *last < first)
                return rangeError(QStringLiteral("Requested range not satisfiable"));
            const qint64 from = std::max(first, call.offset);
            std::optional<qint64> to = last;
            if (call.limit) {
                const qint64 limitEnd = call.offset + *call.limit - 1;
                to = to ? std::min(*to, limitEnd) : limitEnd;
            }
            call.offset = from;
            // When the limit window ends before from, the limit becomes 0 rather than negative.
            // With no end and no limit, the limit stays unset.
            call.limit = to ? std::optional<qint64>(std::max<qint64>(0, *to - from + 1)) : std::nullopt;
        }
    }
    // A positive maxRows caps GET reads and every procedure call, whatever its method. With
    // maxRows 1000, no limit becomes 1000 and limit 5000 becomes 1000. Table writes are not
    // capped.
    if (maxRows > 0 && (call.method == "GET" || call.isRpc))
        call.limit = call.limit ? std::min<qint64>(*call.limit, maxRows) : maxRows;
    return call;
}

} // namespace tavrin::server
