#pragma once

// Location texts: "/collection/abc?x=1" split into path and query, percent-encoding as a URI
// component, and the return-location check of the sign-in pages.

#include <QString>
#include <QUrlQuery>
#include <optional>

namespace tavrin {

// Encodes every character except ASCII letters, digits and - _ . ! ~ * ' ( ) as UTF-8 percent
// escapes, so "/" becomes %2F and "?" becomes %3F.
QString encodeUriComponent(const QString &text);

// Decodes percent escapes (UTF-8); a malformed escape is kept as it stands.
QString decodeUriComponent(const QString &text);

struct Location {
    QString path;  // without the query, never empty ("/" at least)
    QString query; // without the "?", still encoded

    // The decoded value of a query parameter; none when absent. "+" stands for a space, as in
    // form-encoded queries.
    std::optional<QString> queryParameter(const QString &name) const;
    QString full() const { return query.isEmpty() ? path : path + QLatin1Char('?') + query; }
};

Location parseLocation(const QString &text);

// The text when it may be followed as a return location inside the application: not empty,
// starting with "/", but neither with "//" nor with "/\" (which browsers read as another host).
std::optional<QString> sanitizeNextPath(const std::optional<QString> &next);

} // namespace tavrin
