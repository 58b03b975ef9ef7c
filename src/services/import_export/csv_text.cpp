#include "services/import_export/csv_text.h"

namespace tavrin {

CsvRecords readCsvRecords(QStringView text) {
    CsvRecords result;
    if (text.startsWith(QChar(0xFEFF))) {
        text = text.mid(1);
    }
    QStringList record;
    QString field;
    bool inQuotes = false;
    bool fieldStarted = false; // the record has a field in the making (even an empty one)
    const qsizetype size = text.size();

    const auto endField = [&] {
        record.append(field);
        field.clear();
    };
    const auto endRecord = [&] {
        if (fieldStarted || !field.isEmpty() || !record.isEmpty()) {
            endField();
        }
        // A line with nothing on it is no record; one with only white space is one empty field
        // and is dropped by the readers as blank.
        if (!record.isEmpty()) {
            result.records.push_back(std::move(record));
        }
        record = QStringList();
        fieldStarted = false;
    };

    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text[i];
        if (inQuotes) {
            if (c == u'"') {
                if (i + 1 < size && text[i + 1] == u'"') {
                    field.append(u'"');
                    ++i;
                } else {
                    inQuotes = false;
                }
            } else {
                field.append(c);
            }
            continue;
        }
        if (c == u'"') {
            inQuotes = true;
            fieldStarted = true;
        } else if (c == u',') {
            endField();
            fieldStarted = true;
        } else if (c == u'\n') {
            endRecord();
        } else if (c == u'\r' && i + 1 < size && text[i + 1] == u'\n') {
            endRecord();
            ++i;
        } else {
            field.append(c);
            fieldStarted = true;
        }
    }
    if (inQuotes) {
        result.unterminatedQuote = true;
        return result;
    }
    endRecord();
    return result;
}

QString csvEscape(const QString &field) {
    if (!field.contains(u',') && !field.contains(u'"') && !field.contains(u'\n')) {
        return field;
    }
    QString quoted = field;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return u'"' + quoted + u'"';
}

} // namespace tavrin
