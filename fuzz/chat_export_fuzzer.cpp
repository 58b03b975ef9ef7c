// The chat export's reader over any bytes: messages, their text walk, dates and the rows built
// from them. A refusal of a cut-off page (ImportFileError) is expected.

#include "services/import_export/chat_export_import.h"
#include "services/import_export/import_batches.h"
#include "services/import_export/import_row.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const tavrin::DateTime now = tavrin::DateTime::fromMillisecondsSinceEpoch(1'700'000'000'000, true);
    try {
        const auto rows = tavrin::parseChatExport(text, now);
        (void)tavrin::buildChatRows(rows, QStringLiteral("u"));
    } catch (const tavrin::ImportFileError &) {
    }
    (void)tavrin::parseChatDate(text, now);
    return 0;
}
