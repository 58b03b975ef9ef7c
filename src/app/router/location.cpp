/*
 * Splits location texts into path and query, and converts percent-encoding both ways. Encoding
 * escapes each UTF-8 byte outside the unreserved set. Decoding gathers raw bytes first and reads
 * them as UTF-8 only at the end, so a character spread over several escapes comes back whole.
 * Query parameters are decoded with "+" as a space; path parameters are not.
 */
#include "app/router/location.h"

namespace tavrin {

namespace {

bool isUnreservedInComponent(char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
        return true;
    }
    switch (c) {
    case '-':
    case '_':
    case '.':
    case '!':
    case '~':
    case '*':
    case '\'':
    case '(':
    case ')':
        return true;
    default:
        return false;
    }
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

QString decode(const QString &text, bool plusIsSpace) {
    const QByteArray bytes = text.toUtf8();
    QByteArray out;
    out.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        // Both hex digits must exist and be valid, so "%41" gives "A", while "%4G" or a "%" in the
        // last two bytes is copied as it stands.
        if (c == '%' && i + 2 < bytes.size()) {
            const int high = hexValue(bytes[i + 1]);
            const int low = hexValue(bytes[i + 2]);
            if (high >= 0 && low >= 0) {
                // Each escape adds one raw byte: "%C3%A9" appends two bytes that become one "é"
                // only when the whole text is read back.
                out.append(static_cast<char>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        out.append(plusIsSpace && c == '+' ? ' ' : c);
    }
    return QString::fromUtf8(out);
}

} // namespace

QString encodeUriComponent(const QString &text) {
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray bytes = text.toUtf8();
    QString out;
    out.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        if (isUnreservedInComponent(c)) {
            out.append(QLatin1Char(c));
        } else {
            // The byte is made unsigned so that bytes of 0x80 and above split into high and low
            // nibbles: 0xC3 gives "%C3".
            const auto byte = static_cast<unsigned char>(c);
            out.append(QLatin1Char('%'));
            out.append(QLatin1Char(hex[byte >> 4]));
            out.append(QLatin1Char(hex[byte & 0x0F]));
        }
    }
    return out;
}

QString decodeUriComponent(const QString &text) {
    return decode(text, false);
}

std::optional<QString> Location::queryParameter(const QString &name) const {
    if (query.isEmpty()) {
        return std::nullopt;
    }
    for (const QString &pair : query.split(QLatin1Char('&'))) {
        const qsizetype equals = pair.indexOf(QLatin1Char('='));
        // Keys are decoded before they are compared, so "ne%78t" matches "next". The first
        // matching pair wins, and a key without "=" yields the empty text rather than none.
        const QString key = decode(equals < 0 ? pair : pair.left(equals), true);
        if (key == name) {
            return equals < 0 ? QString() : decode(pair.mid(equals + 1), true);
        }
    }
    return std::nullopt;
}

Location parseLocation(const QString &text) {
    QString rest = text;
    // A fragment never reaches a route.
    if (const qsizetype hash = rest.indexOf(QLatin1Char('#')); hash >= 0) {
        rest.truncate(hash);
    }
    Location location;
    // Only the first "?" splits the text; any later one stays in the query.
    const qsizetype question = rest.indexOf(QLatin1Char('?'));
    location.path = question < 0 ? rest : rest.left(question);
    location.query = question < 0 ? QString() : rest.mid(question + 1);
    // An empty text, or one that is only a query such as "?x=1", gets the path "/".
    if (location.path.isEmpty()) {
        location.path = QStringLiteral("/");
    }
    return location;
}

std::optional<QString> sanitizeNextPath(const std::optional<QString> &next) {
    if (!next || next->isEmpty() || !next->startsWith(QLatin1Char('/'))) {
        return std::nullopt;
    }
    if (next->startsWith(QLatin1String("//")) || next->startsWith(QLatin1String("/\\"))) {
        return std::nullopt;
    }
    return next;
}

} // namespace tavrin
