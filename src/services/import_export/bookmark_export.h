#pragma once

// Writers of the three export formats. The JSON and HTML outputs read back through the import
// as the same bookmarks; CSV too (see readCsvRecords).

#include "models/card.h"

#include <QString>
#include <vector>

namespace tavrin {

enum class ExportFormat { Json, NetscapeHtml, Csv };

// "bookmarks.json", "bookmarks.html", "bookmarks.csv".
QString exportFileName(ExportFormat format);

// The cards' full JSON forms in a list, indented by two spaces per level.
QString exportCardsJson(const std::vector<Card> &cards);
// A Netscape bookmark file of the cards that have an address (notes are left out).
QString exportCardsHtml(const std::vector<Card> &cards);
// Every card, one line each, under the header url,title,description,tags,type,is_favorite,created_at.
QString exportCardsCsv(const std::vector<Card> &cards);

QString exportCards(const std::vector<Card> &cards, ExportFormat format);

// &, <, > and " as entities, in that order.
QString escapeBookmarkHtml(const QString &text);

} // namespace tavrin
