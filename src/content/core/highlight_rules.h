#pragma once

// The rules of the PDF viewer's highlights: the editor's colours and its result, the sheet's rows
// for one attachment, where a tap on a row leads, and the page bar's text.

#include "models/highlight.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>
#include <vector>

namespace tavrin {

// The editor's result.
struct HighlightDraft {
    QString text;                // trimmed, not empty
    std::optional<QString> note; // none when blank
    QString color;

    bool operator==(const HighlightDraft &) const = default;
};

// "yellow" (the default), "blue", "green", "red", "purple".
const QStringList &highlightColorNames();
// The circle colour of a colour name; yellow for anything unknown.
QColor highlightColorFor(const QString &name);

// None when the trimmed text is empty (the editor then stays open); an unknown colour is yellow.
std::optional<HighlightDraft> highlightDraftFrom(const QString &text, const QString &note,
                                                 const QString &color);

// {"type": "pdf", "page": page, "attachment_id": id}
nlohmann::ordered_json pdfPosition(int page, const QString &attachmentId);

// The highlights whose position names this attachment, in the given order (newest first); each a
// map of id, text, subtitle ("Страница 3 · note", or "Глава ..." for an EPUB position), position
// (the object as JSON text).
QVariantList highlightRowsFor(const std::vector<Highlight> &highlights, const QString &attachmentId);

// The page a row leads to: its position's integer `page` when it lies in 1..pageCount.
std::optional<int> jumpPageFor(const nlohmann::ordered_json &position, int pageCount);

// "Страница 3 из 12", or "Страница 1" while the page count is unknown (0).
QString pdfPageBarText(int currentPage, int pageCount);

} // namespace tavrin
