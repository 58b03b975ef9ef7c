#pragma once

// CSV after RFC 4180, read over the whole text so that quoted fields may hold commas, doubled
// quotes and line breaks (the export writes such fields), and written field by field.

#include <QString>
#include <QStringList>
#include <QStringView>
#include <vector>

namespace tavrin {

struct CsvRecords {
    std::vector<QStringList> records;
    // The text ended inside a quoted field: the file was cut off. The records before that one
    // are complete.
    bool unterminatedQuote = false;
};

// Records separated by LF or CR LF (a lone CR is kept as data). A leading byte-order mark is
// dropped. Blank lines give no record. Text between a closing quote and the next comma is kept
// after the quoted part, as spreadsheets do.
CsvRecords readCsvRecords(QStringView text);

// One field: quoted, with inner quotes doubled, when it holds a comma, a double quote or a line
// feed; otherwise as it stands (a carriage return alone does not need quotes: only CR LF ends a
// record).
QString csvEscape(const QString &field);

} // namespace tavrin
