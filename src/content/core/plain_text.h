#pragma once

// The text the plain-text view shows for a file: text and CSV files as UTF-8, JSON files
// pretty-printed with their keys in the file's order.

#include <QByteArray>
#include <QString>
#include <atomic>
#include <functional>
#include <vector>

namespace tavrin {

enum class PlainTextForm { Text, Csv, Json };

struct PlainTextContent {
    QString text;
    QString error; // why the bytes cannot be shown as text; empty when they can
};

// UTF-8 with malformed sequences replaced (a leading byte-order mark dropped).
QString decodeUtf8Lossy(const QByteArray &bytes);

// How deep a JSON file may nest, and how long its pretty text may grow, to be shown pretty-printed.
inline constexpr int kMaxJsonDepth = 200;
inline constexpr qsizetype kMaxPrettyJsonBytes = qsizetype(64) * 1024 * 1024;

// The JSON text written again with two spaces per level and its keys in their order; the decoded
// text unchanged when it is no JSON, nests deeper than `maxDepth`, or would be written longer than
// `maxPrettyBytes` (indentation grows with depth: a deep list of short values would otherwise
// take gigabytes).
QString prettyPrintJson(const QByteArray &bytes, int maxDepth = kMaxJsonDepth,
                        qsizetype maxPrettyBytes = kMaxPrettyJsonBytes);

// The view's text for a file of the given form; bytes holding NUL characters (a binary file
// under a text name) are refused with a message.
PlainTextContent plainTextFor(const QByteArray &bytes, PlainTextForm form);

// One row of the view: a span of the text without its line break.
struct TextRow {
    quint32 start = 0;
    quint32 length = 0;
    friend bool operator==(const TextRow &, const TextRow &) = default;
};

// The rows of a text: its lines, broken at LF, CR LF or CR (a break at the very end opens no
// empty last line); a line longer than `maxRowLength` is cut into rows of that length, never
// between the halves of a surrogate pair, so that no row asks for megabytes of layout. Stops
// early (with the rows so far) once `cancelled` is set.
std::vector<TextRow> splitIntoRows(const QString &text, qsizetype maxRowLength,
                                   const std::atomic_bool *cancelled = nullptr);

// A file's text ready for a view that lays out only the rows in sight.
struct PlainTextRows {
    QString text;
    QString error;
    std::vector<TextRow> rows;
    qsizetype widestRow = 0; // in characters
    // Only the first rows of a longer text, sent ahead of the whole.
    bool first = false;
};

struct PlainTextRowOptions {
    qsizetype maxRowLength = 1000;
    qsizetype maxPrettyBytes = kMaxPrettyJsonBytes;
    // A text longer than this many bytes sends its first whole lines (about this much) to
    // `onFirstRows` before the rest is read, so that a view can show them at once.
    qsizetype firstBytes = 64 * 1024;
    std::function<void(PlainTextRows)> onFirstRows;
    const std::atomic_bool *cancelled = nullptr;
};

// plainTextFor() and splitIntoRows() in one: the work to do on a worker thread. The first rows
// sent are the same as the first rows of the whole, unless a JSON file turns out to be no JSON
// after them (it is then shown as its text).
PlainTextRows plainTextRowsFor(const QByteArray &bytes, PlainTextForm form,
                               const PlainTextRowOptions &options);

} // namespace tavrin
