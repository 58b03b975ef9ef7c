#pragma once

// Readers of the bookmark files a user imports: a JSON list of cards (the JSON export), a
// Netscape bookmark file (what browsers export, and the HTML export) and CSV with known column
// names. The format is told from the text; a file name, when given, must agree with it.

#include "models/card.h"
#include "services/import_export/import_row.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <initializer_list>

namespace tavrin {

enum class BookmarkFileFormat { Json, NetscapeHtml, Csv };

// Leading white space skipped: "[" or "{" is JSON; "<!doctype", "<html" or "<a href" anywhere
// (any case) is a Netscape file; anything else is CSV.
BookmarkFileFormat detectBookmarkFormat(QStringView text);

// Reads the rows of a file in the detected format. Throws ImportFileError when a file named
// .json, .html/.htm or .csv holds another format, when the file is cut off (JSON that ends
// early, a bookmark file whose list is not closed after its last link, CSV ending inside a
// quoted field) or when CSV has no address column.
ParsedBookmarks parseBookmarkFile(const QString &text, const QString &fileName = {});

// A list of cards, or one card. An element that is not a readable card counts as a bad row.
ParsedBookmarks parseCardsJson(const QString &text);
ImportRow cardToImportRow(const Card &card);

ParsedBookmarks parseNetscapeBookmarks(const QString &text);
ParsedBookmarks parseCsvBookmarks(const QString &text);

// The first non-empty value among the columns named by `aliases`, tried in the given order.
// `columns` are the header's names, already trimmed and lower-cased; a record pairs with them
// up to the shorter of the two, and of two columns with the same name the later one counts.
QString firstAliasedValue(const QStringList &columns, const QStringList &record,
                          std::initializer_list<QLatin1StringView> aliases);

// A date from a CSV cell: ISO-8601 date-time (or a bare date, midnight local time), else a
// positive whole number of seconds since the Unix epoch; none otherwise.
std::optional<DateTime> parseImportedDate(const QString &text);

// Seconds since the Unix epoch as an instant; none when out of range or below 1.
std::optional<DateTime> instantFromEpochSeconds(qint64 seconds);

} // namespace tavrin
