#pragma once

// The text the plain-text view shows for a file: text and CSV files as UTF-8, JSON files
// pretty-printed with their keys in the file's order.

#include <QByteArray>
#include <QString>

namespace tavrin {

enum class PlainTextForm { Text, Csv, Json };

struct PlainTextContent {
    QString text;
    QString error; // why the bytes cannot be shown as text; empty when they can
};

// UTF-8 with malformed sequences replaced (a leading byte-order mark dropped).
QString decodeUtf8Lossy(const QByteArray &bytes);

// The JSON text written again with two spaces per level and its keys in their order; the decoded
// text unchanged when it is no JSON or nests deeper than `maxDepth`.
QString prettyPrintJson(const QByteArray &bytes, int maxDepth = 200);

// The view's text for a file of the given form; bytes holding NUL characters (a binary file
// under a text name) are refused with a message.
PlainTextContent plainTextFor(const QByteArray &bytes, PlainTextForm form);

} // namespace tavrin
