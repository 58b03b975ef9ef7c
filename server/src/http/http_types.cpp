/*
 * Holds the lookup helpers for requests and replies, percent-decoding and query parsing, JSON
 * replies and status reason phrases. Request header lookups compare names exactly, so they expect
 * the lower-case names the request stores, while reply lookups ignore case. Every lookup is a
 * linear scan over a vector, which keeps headers and query items in the order they came.
 */
#include "http/http_types.h"

#include <QList>

namespace tavrin::server {

// Answers the first match. A missing header and an empty value both give an empty result.
QByteArray HttpRequest::header(const QByteArray &lowerName) const {
    for (const auto &[name, value] : headers)
        if (name == lowerName)
            return value;
    return {};
}

QByteArray HttpRequest::joinedHeader(const QByteArray &lowerName) const {
    QByteArray out;
    for (const auto &[name, value] : headers) {
        if (name != lowerName)
            continue;
        // The separator is added only after a non-empty value, so the values "" and "b" give "b",
        // and the values "a" and "b" give "a, b".
        if (!out.isEmpty())
            out += ", ";
        out += value;
    }
    return out;
}

bool HttpRequest::hasHeader(const QByteArray &lowerName) const {
    for (const auto &header : headers)
        if (header.first == lowerName)
            return true;
    return false;
}

// The first occurrence wins. nullopt tells a missing key apart from a key with an empty value.
std::optional<QString> HttpRequest::queryValue(const QString &key) const {
    for (const auto &[k, v] : query)
        if (k == key)
            return v;
    return std::nullopt;
}

// Replaces the value of the first header whose name matches in any case, keeping its place and its
// spelling. Otherwise the header is appended at the end.
void HttpReply::setHeader(const QByteArray &name, const QByteArray &value) {
    for (auto &header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0) {
            header.second = value;
            return;
        }
    }
    headers.emplace_back(name, value);
}

QByteArray HttpReply::header(const QByteArray &name) const {
    for (const auto &header : headers)
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return header.second;
    return {};
}

namespace {

// -1 marks a character that is not a hex digit, which makes the escape check below fail.
int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

QByteArray percentDecode(const QByteArray &in, bool plusAsSpace) {
    QByteArray out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        const char c = in[i];
        if (c == '+' && plusAsSpace) {
            out += ' ';
        } else if (c == '%' && i + 2 < in.size() && hexValue(in[i + 1]) >= 0 && hexValue(in[i + 2]) >= 0) {
            out += char(hexValue(in[i + 1]) * 16 + hexValue(in[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

std::vector<std::pair<QString, QString>> parseQueryString(const QByteArray &raw) {
    std::vector<std::pair<QString, QString>> items;
    for (const QByteArray &part : raw.split('&')) {
        // Empty parts, as from "&&" or a trailing '&', are skipped.
        if (part.isEmpty())
            continue;
        // Only the first '=' splits the part: "a=b=c" gives key "a" and value "b=c". A part with
        // no '=' gets an empty value.
        const qsizetype eq = part.indexOf('=');
        const QByteArray key = eq < 0 ? part : part.left(eq);
        const QByteArray value = eq < 0 ? QByteArray() : part.mid(eq + 1);
        items.emplace_back(QString::fromUtf8(percentDecode(key, true)),
                           QString::fromUtf8(percentDecode(value, true)));
    }
    return items;
}

QByteArray toBytes(const Json &json) {
    // Compact output with non-ASCII kept as UTF-8. Invalid UTF-8 in strings is replaced rather
    // than making dump throw.
    const std::string text = json.dump(-1, ' ', false, Json::error_handler_t::replace);
    return QByteArray(text.data(), qsizetype(text.size()));
}

HttpReply jsonReply(int status, const Json &body, const QByteArray &contentType) {
    HttpReply reply;
    reply.status = status;
    reply.setHeader("Content-Type", contentType);
    reply.body = toBytes(body);
    return reply;
}

// Any status not listed gets the generic phrase "Status".
QByteArray reasonPhrase(int status) {
    switch (status) {
    case 101:
        return "Switching Protocols";
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 206:
        return "Partial Content";
    case 300:
        return "Multiple Choices";
    case 303:
        return "See Other";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 406:
        return "Not Acceptable";
    case 409:
        return "Conflict";
    case 413:
        return "Payload Too Large";
    case 415:
        return "Unsupported Media Type";
    case 416:
        return "Range Not Satisfiable";
    case 422:
        return "Unprocessable Entity";
    case 408:
        return "Request Timeout";
    case 410:
        return "Gone";
    case 411:
        return "Length Required";
    case 429:
        return "Too Many Requests";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    default:
        return "Status";
    }
}

} // namespace tavrin::server
