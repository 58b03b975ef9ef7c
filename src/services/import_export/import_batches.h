#pragma once

// From parsed rows to the rows of table `bookmarks`: what is dropped as known or repeated, the
// columns each row carries, the batches they are sent in, and the summary the user reads.

#include "services/import_export/chat_export_import.h"
#include "services/import_export/import_row.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <nlohmann/json.hpp>
#include <vector>

namespace tavrin {

inline constexpr std::size_t kImportBatchRows = 500;
// Larger files are refused before they are read; a browser's export of 100,000 bookmarks is
// about 20 MB.
inline constexpr qint64 kMaxImportFileBytes = 64 * 1024 * 1024;

struct InsertPlan {
    std::vector<nlohmann::ordered_json> rows;
    int duplicates = 0;     // known to the user already, or earlier in the same file
    int withoutAddress = 0; // an empty address
};

// Rows for `bookmarks`: user_id, url, title, description (all trimmed), type "link", tags, and
// cover_image_url and created_at (UTC) when the bookmark has them. Rows differ in their keys, so
// they are sent with the absent keys left to the column defaults.
InsertPlan buildInsertRows(const std::vector<ImportRow> &rows, const QSet<QString> &knownUrls,
                           const QString &userId);

// Rows for `bookmarks` from chat rows, all with the same keys: user_id, url, title "",
// description, type (link with a link, else note), source "telegram", source_id (null without
// one) and created_at (UTC). A row with neither text nor link is left out.
std::vector<nlohmann::ordered_json> buildChatRows(const std::vector<ChatRow> &rows, const QString &userId);

// Consecutive JSON arrays of at most `size` rows.
std::vector<nlohmann::ordered_json> splitIntoBatches(const std::vector<nlohmann::ordered_json> &rows,
                                                     std::size_t size = kImportBatchRows);

struct ImportCounts {
    int inserted = 0;
    int duplicates = 0;
    int withoutAddress = 0;
    int badRows = 0;
};

// "Импортировано карточек: 5 (пропущено дублей: 2, без веб-адреса: 1, нечитаемых записей: 1)";
// the parenthesis only names the reasons that occurred.
QString importSummaryText(const ImportCounts &counts);

// The bytes of a picked file as text: strict UTF-8, a leading byte-order mark dropped. Throws
// ImportFileError for any other encoding (nothing is guessed, nothing replaced).
QString decodeImportFile(const QByteArray &bytes);

} // namespace tavrin
