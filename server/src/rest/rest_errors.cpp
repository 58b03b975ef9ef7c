/*
 * Builds the error values and HTTP replies for REST failures. parseError and missingColumn make
 * RestError values with fixed codes, and restErrorReply renders any RestError. pgErrorStatus maps
 * a database SQLSTATE to an HTTP status, which pgErrorReply then uses. Both replies use the same
 * {code, message, details, hint} JSON shape, with absent fields sent as null, and both add a
 * "WWW-Authenticate: Bearer" header on 401.
 */
#include "rest/rest_errors.h"

namespace tavrin::server {

RestError parseError(const QString &message, const QString &details) {
    RestError e;
    e.status = 400;
    e.code = "PGRST100";
    e.message = message;
    // An empty details string is left unset, so it renders as null rather than "".
    if (!details.isEmpty())
        e.details = details;
    return e;
}

RestError missingColumn(const QString &relation, const QString &column) {
    RestError e;
    e.status = 400;
    e.code = "42703";
    e.message = QStringLiteral("column %1.%2 does not exist").arg(relation, column);
    return e;
}

namespace {

// Absent text renders as JSON null; a present but empty string stays "".
Json optionalText(const std::optional<QString> &text) {
    return text ? Json(text->toStdString()) : Json(nullptr);
}

// Empty bytes render as null, so an empty database detail or hint reads the same as an absent one.
Json optionalBytes(const QByteArray &text) {
    return text.isEmpty() ? Json(nullptr) : Json(text.toStdString());
}

} // namespace

HttpReply restErrorReply(const RestError &error) {
    HttpReply reply = jsonReply(error.status, Json{{"code", error.code.toStdString()},
                                                   {"message", error.message.toStdString()},
                                                   {"details", optionalText(error.details)},
                                                   {"hint", optionalText(error.hint)}});
    if (error.status == 401)
        reply.setHeader("WWW-Authenticate", "Bearer");
    return reply;
}

int pgErrorStatus(const QByteArray &state, const QByteArray &message, bool anonymous) {
    // The checks run in order and the first match wins, so exact states are tested before the
    // class rules that would also cover them.
    const QByteArray cls = state.left(2);
    if (cls == "08")
        return 503;
    if (state == "57P01")
        return 503;
    if (state == "25006")
        return 405;
    if (state == "42P17")
        return 500;
    // P0001 is held back from this class rule so it reaches its own 400 mapping below.
    if (cls == "09" || cls == "25" || cls == "2D" || cls == "38" || cls == "39" || cls == "3B" ||
        cls == "40" || state == "53400" || cls == "54" || cls == "55" || cls == "57" || cls == "58" ||
        cls == "F0" || cls == "HV" || cls == "XX" || (cls == "P0" && state != "P0001"))
        return 500;
    if (cls == "0L" || cls == "0P" || cls == "28")
        return 403;
    if (state == "23503" || state == "23505")
        return 409;
    if (state == "21000")
        return message.endsWith("requires a WHERE clause") ? 400 : 500;
    if (state == "42883" || state == "42P01")
        return 404;
    if (state == "42501")
        return anonymous ? 401 : 403;
    if (state == "P0001")
        return 400;
    // A "PT" state carries its own status. For example, "PT404" gives 404, while "PT999" or
    // "PTabc" fall through to the default 400.
    if (state.startsWith("PT") && state.size() == 5) {
        bool ok = false;
        const int status = state.mid(2).toInt(&ok);
        if (ok && status >= 100 && status <= 599)
            return status;
    }
    return 400;
}

HttpReply pgErrorReply(const PgError &error, bool anonymous) {
    const int status = pgErrorStatus(error.sqlstate, error.message, anonymous);
    HttpReply reply = jsonReply(status, Json{{"code", error.sqlstate.toStdString()},
                                             {"message", error.message.toStdString()},
                                             {"details", optionalBytes(error.detail)},
                                             {"hint", optionalBytes(error.hint)}});
    if (status == 401)
        reply.setHeader("WWW-Authenticate", "Bearer");
    return reply;
}

} // namespace tavrin::server
