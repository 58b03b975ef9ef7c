/*
 * Turns parsed rows into JSON rows for table `bookmarks` and reports what happened.
 * decodeImportFile turns the picked bytes into text; bookmark rows pass through buildInsertRows,
 * which drops empty addresses and repeats, while chat rows pass through buildChatRows, which drops
 * only rows with neither text nor link. splitIntoBatches then cuts either list into arrays for
 * sending, and importSummaryText words the final counts for the user.
 */
#include "services/import_export/import_batches.h"

#include <QStringDecoder>

namespace tavrin {

namespace {

using Json = nlohmann::ordered_json;

// Tags keep their order; an empty list gives an empty JSON array, never a missing key.
Json tagArray(const QStringList &tags) {
    Json array = Json::array();
    for (const QString &tag : tags) {
        array.push_back(tag.toStdString());
    }
    return array;
}

} // namespace

InsertPlan buildInsertRows(const std::vector<ImportRow> &rows, const QSet<QString> &knownUrls,
                           const QString &userId) {
    InsertPlan plan;
    QSet<QString> seen;
    seen.reserve(static_cast<qsizetype>(rows.size()));
    const std::string user = userId.toStdString();
    for (const ImportRow &row : rows) {
        const QString url = row.url.trimmed();
        if (url.isEmpty()) {
            ++plan.withoutAddress;
            continue;
        }
        // The first row with an address is the one kept; later ones count as duplicates even when
        // their titles or tags differ.
        if (knownUrls.contains(url) || seen.contains(url)) {
            ++plan.duplicates;
            continue;
        }
        seen.insert(url);
        Json out = Json::object();
        out["user_id"] = user;
        out["url"] = url.toStdString();
        out["title"] = row.title.trimmed().toStdString();
        out["description"] = row.description.trimmed().toStdString();
        out["type"] = "link";
        out["tags"] = tagArray(row.tags);
        // A cover that is absent or only white space leaves the key out, so the column keeps its
        // default.
        if (row.cover && !row.cover->trimmed().isEmpty()) {
            out["cover_image_url"] = row.cover->trimmed().toStdString();
        }
        if (row.createdAt) {
            out["created_at"] = formatDateTime(row.createdAt->toUtc());
        }
        plan.rows.push_back(std::move(out));
    }
    return plan;
}

// Unlike buildInsertRows, no row is checked against known addresses or against the others.
std::vector<Json> buildChatRows(const std::vector<ChatRow> &rows, const QString &userId) {
    std::vector<Json> out;
    out.reserve(rows.size());
    const std::string user = userId.toStdString();
    for (const ChatRow &row : rows) {
        const QString content = row.content.trimmed();
        const QString link = row.link.value_or(QString()).trimmed();
        if (content.isEmpty() && link.isEmpty()) {
            continue;
        }
        Json card = Json::object();
        card["user_id"] = user;
        card["url"] = link.toStdString();
        card["title"] = "";
        card["description"] = content.toStdString();
        card["type"] = link.isEmpty() ? "note" : "link";
        card["source"] = "telegram";
        card["source_id"] = row.sourceId ? Json(row.sourceId->toStdString()) : Json(nullptr);
        card["created_at"] = formatDateTime(row.createdAt.toUtc());
        out.push_back(std::move(card));
    }
    return out;
}

std::vector<Json> splitIntoBatches(const std::vector<Json> &rows, std::size_t size) {
    std::vector<Json> batches;
    // Example: 1201 rows at size 500 give batches of 500, 500 and 201; no rows give no batches.
    for (std::size_t start = 0; start < rows.size(); start += size) {
        Json batch = Json::array();
        const std::size_t end = std::min(rows.size(), start + size);
        for (std::size_t i = start; i < end; ++i) {
            batch.push_back(rows[i]);
        }
        batches.push_back(std::move(batch));
    }
    return batches;
}

QString importSummaryText(const ImportCounts &counts) {
    QString text = QStringLiteral("Импортировано карточек: %1").arg(counts.inserted);
    QStringList reasons;
    if (counts.duplicates > 0) {
        reasons.append(QStringLiteral("дублей: %1").arg(counts.duplicates));
    }
    if (counts.withoutAddress > 0) {
        reasons.append(QStringLiteral("без веб-адреса: %1").arg(counts.withoutAddress));
    }
    if (counts.badRows > 0) {
        reasons.append(QStringLiteral("нечитаемых записей: %1").arg(counts.badRows));
    }
    // With nothing skipped the text is only the inserted count, with no empty parenthesis.
    if (!reasons.isEmpty()) {
        text += QStringLiteral(" (пропущено ") + reasons.join(QStringLiteral(", ")) + u')';
    }
    return text;
}

QString decodeImportFile(const QByteArray &bytes) {
    // Stateless: the whole file is decoded at once, so an incomplete sequence at the end is an
    // error rather than state carried to a later call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        throw ImportFileError(QStringLiteral(
            "Файл не в кодировке UTF-8. Сохраните его в UTF-8 и повторите импорт. Ничего не импортировано."));
    }
    // Removing the mark lets the readers see the content itself as the first character.
    if (text.startsWith(QChar(0xFEFF))) {
        text.remove(0, 1);
    }
    return text;
}

} // namespace tavrin
