/*
 * Pure helpers for the PDF viewer's highlights, with no shared state: colour names and their
 * circle colours, the editor's draft from raw input, the JSON position of a PDF highlight, the
 * sheet rows of one attachment, the page a stored position jumps to, and the page bar's text.
 * Positions are ordered_json, so pdfPosition() keeps its keys in their written order when dumped.
 */
#include "content/core/highlight_rules.h"

namespace tavrin {

namespace {
using Json = nlohmann::ordered_json;

// Strings come out without JSON quotes and null as empty text, so a missing chapter gives "Глава
// ". Other values are dumped, e.g. a page of 3 gives "3".
QString jsonScalarText(const Json &value) {
    if (value.is_string()) {
        return QString::fromStdString(value.get<std::string>());
    }
    if (value.is_null()) {
        return QString();
    }
    return QString::fromStdString(value.dump());
}
} // namespace

const QStringList &highlightColorNames() {
    static const QStringList names = {QStringLiteral("yellow"), QStringLiteral("blue"),
                                      QStringLiteral("green"), QStringLiteral("red"),
                                      QStringLiteral("purple")};
    return names;
}

QColor highlightColorFor(const QString &name) {
    if (name == u"blue") {
        return QColor(0x90CAF9);
    }
    if (name == u"green") {
        return QColor(0xA5D6A7);
    }
    if (name == u"red") {
        return QColor(0xEF9A9A);
    }
    if (name == u"purple") {
        return QColor(0xCE93D8);
    }
    // Yellow is the fallback for "yellow" and for any unknown or empty name.
    return QColor(0xFFF176);
}

std::optional<HighlightDraft> highlightDraftFrom(const QString &text, const QString &note,
                                                 const QString &color) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    const QString trimmedNote = note.trimmed();
    // A note of only spaces becomes no note; a colour not in highlightColorNames(), e.g. "orange",
    // becomes "yellow".
    return HighlightDraft{trimmed, trimmedNote.isEmpty() ? std::nullopt : std::optional<QString>(trimmedNote),
                          highlightColorNames().contains(color) ? color : QStringLiteral("yellow")};
}

Json pdfPosition(int page, const QString &attachmentId) {
    return Json{{"type", "pdf"}, {"page", page}, {"attachment_id", attachmentId.toStdString()}};
}

QVariantList highlightRowsFor(const std::vector<Highlight> &highlights, const QString &attachmentId) {
    QVariantList rows;
    const std::string wanted = attachmentId.toStdString();
    for (const Highlight &highlight : highlights) {
        // A highlight is skipped when it has no position object, or when its attachment_id is
        // missing, not a string or not this id. The input order is kept.
        if (!highlight.positionData || !highlight.positionData->is_object()) {
            continue;
        }
        const Json &position = *highlight.positionData;
        const auto id = position.find("attachment_id");
        if (id == position.end() || !id->is_string() || id->get<std::string>() != wanted) {
            continue;
        }
        const auto type = position.find("type");
        // Any type other than "epub", including a missing one, reads as a PDF page.
        const bool epub = type != position.end() && type->is_string() && type->get<std::string>() == "epub";
        QString subtitle = epub
                               ? QStringLiteral("Глава ") + jsonScalarText(position.value("chapter", Json()))
                               : QStringLiteral("Страница ") + jsonScalarText(position.value("page", Json()));
        const QString note = QString::fromStdString(highlight.note.value_or(std::string()));
        if (!note.isEmpty()) {
            subtitle += QStringLiteral(" · ") + note;
        }
        rows.append(QVariantMap{
            {QStringLiteral("id"), QString::fromStdString(highlight.id)},
            {QStringLiteral("text"), QString::fromStdString(highlight.text)},
            {QStringLiteral("subtitle"), subtitle},
            {QStringLiteral("position"), QString::fromStdString(position.dump())},
        });
    }
    return rows;
}

std::optional<int> jumpPageFor(const Json &position, int pageCount) {
    if (!position.is_object()) {
        return std::nullopt;
    }
    const auto page = position.find("page");
    // A page stored as 3.0 or "3" is not an integer and gives no jump.
    if (page == position.end() || !page->is_number_integer()) {
        return std::nullopt;
    }
    const auto value = page->get<std::int64_t>();
    // With pageCount 0 every page is out of range, e.g. page 1 fails 1 > 0.
    if (value < 1 || value > pageCount) {
        return std::nullopt;
    }
    return int(value);
}

QString pdfPageBarText(int currentPage, int pageCount) {
    QString text = QStringLiteral("Страница ") + QString::number(currentPage);
    if (pageCount > 0) {
        text += QStringLiteral(" из ") + QString::number(pageCount);
    }
    return text;
}

} // namespace tavrin
