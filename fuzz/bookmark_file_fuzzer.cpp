// Every bookmark reader over any bytes: the file as the import reads it (strict UTF-8), then
// each of the three readers on the same text whatever its detected format. Refusals
// (ImportFileError) are expected; anything else escaping, a crash or a hang is a finding.

#include "services/import_export/bookmark_file_import.h"
#include "services/import_export/csv_text.h"
#include "services/import_export/import_batches.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

namespace {

template <typename Read> void readRefusing(Read read) {
    try {
        read();
    } catch (const tavrin::ImportFileError &) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    QString text;
    try {
        text = tavrin::decodeImportFile(bytes);
    } catch (const tavrin::ImportFileError &) {
        text = QString::fromUtf8(bytes); // the readers still get to see the replaced text
    }
    readRefusing([&] {
        const tavrin::ParsedBookmarks parsed = tavrin::parseBookmarkFile(text, QStringLiteral("f.txt"));
        (void)tavrin::buildInsertRows(parsed.rows, {}, QStringLiteral("u"));
    });
    readRefusing([&] { (void)tavrin::parseCardsJson(text); });
    readRefusing([&] { (void)tavrin::parseNetscapeBookmarks(text); });
    readRefusing([&] { (void)tavrin::parseCsvBookmarks(text); });
    (void)tavrin::readCsvRecords(text);
    return 0;
}
