/*
 * Turns a list of cards into the text of one export file, and exportCards picks the writer by
 * format. JSON is the cards' own serialized form. The Netscape HTML file lists only cards with an
 * address and escapes every value it places in markup. CSV writes a fixed header and then one
 * escaped row per card.
 */
#include "services/import_export/bookmark_export.h"

#include "models/bookmark_type.h"
#include "services/import_export/csv_text.h"

namespace tavrin {

namespace {

// Joins without a trailing separator; an empty list gives an empty string.
QString joined(const std::vector<std::string> &parts, QChar separator) {
    QString text;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) {
            text += separator;
        }
        text += QString::fromStdString(parts[i]);
    }
    return text;
}

} // namespace

QString exportFileName(ExportFormat format) {
    switch (format) {
    case ExportFormat::Json:
        return QStringLiteral("bookmarks.json");
    case ExportFormat::NetscapeHtml:
        return QStringLiteral("bookmarks.html");
    case ExportFormat::Csv:
        return QStringLiteral("bookmarks.csv");
    }
    // Reached only for a value outside the enum.
    return {};
}

QString escapeBookmarkHtml(const QString &text) {
    QString escaped = text;
    // & is replaced first so the entities added next are not escaped again: "a&<b" becomes
    // "a&amp;&lt;b", not "a&amp;amp;lt;b".
    escaped.replace(u'&', QLatin1String("&amp;"));
    escaped.replace(u'<', QLatin1String("&lt;"));
    escaped.replace(u'>', QLatin1String("&gt;"));
    escaped.replace(u'"', QLatin1String("&quot;"));
    return escaped;
}

QString exportCardsJson(const std::vector<Card> &cards) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const Card &card : cards) {
        list.push_back(cardToJson(card));
    }
    // Indents by 2 and keeps non-ASCII text as UTF-8 (ensure_ascii false). Invalid UTF-8 in a card
    // is replaced with U+FFFD instead of throwing.
    return QString::fromStdString(list.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

QString exportCardsHtml(const std::vector<Card> &cards) {
    QString out;
    // Reserves a rough guess of 200 characters per card to avoid repeated growth; it does not
    // limit the output.
    out.reserve(static_cast<qsizetype>(cards.size()) * 200 + 256);
    out += QLatin1String("<!DOCTYPE NETSCAPE-Bookmark-file-1>\n"
                         "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n"
                         "<TITLE>Bookmarks</TITLE>\n"
                         "<H1>Bookmarks</H1>\n"
                         "<DL><p>\n");
    for (const Card &card : cards) {
        if (card.url.empty()) {
            continue;
        }
        // Whole seconds, rounded toward the past also before 1970.
        const std::int64_t milliseconds = card.createdAt.millisecondsSinceEpoch();
        // Integer division truncates toward zero, so negative times are rounded by hand: 1500 ms
        // gives 1, and -1500 ms gives -((1500+999)/1000) = -2.
        const std::int64_t seconds =
            milliseconds >= 0 ? milliseconds / 1000 : -((-milliseconds + 999) / 1000);
        out += QLatin1String("    <DT><A HREF=\"") + escapeBookmarkHtml(QString::fromStdString(card.url)) +
               QLatin1String("\" ADD_DATE=\"") + QString::number(seconds) + QLatin1String("\" TAGS=\"") +
               escapeBookmarkHtml(joined(card.tags, u',')) + QLatin1String("\">") +
               escapeBookmarkHtml(QString::fromStdString(card.title)) + QLatin1String("</A>\n");
        if (card.description && !card.description->empty()) {
            out += QLatin1String("    <DD>") + escapeBookmarkHtml(QString::fromStdString(*card.description)) +
                   u'\n';
        }
    }
    out += QLatin1String("</DL><p>\n");
    return out;
}

QString exportCardsCsv(const std::vector<Card> &cards) {
    QString out;
    out.reserve(static_cast<qsizetype>(cards.size()) * 200 + 64);
    out += QLatin1String("url,title,description,tags,type,is_favorite,created_at\n");
    for (const Card &card : cards) {
        const QString fields[] = {
            QString::fromStdString(card.url),
            QString::fromStdString(card.title),
            QString::fromStdString(card.description.value_or(std::string())),
            joined(card.tags, u';'),
            QString::fromLatin1(toName(card.type)),
            card.isFavorite ? QStringLiteral("true") : QStringLiteral("false"),
            QString::fromStdString(formatDateTime(card.createdAt)),
        };
        for (std::size_t i = 0; i < std::size(fields); ++i) {
            if (i > 0) {
                out += u',';
            }
            // Each field goes through csvEscape; the commas between fields are added here and are
            // never escaped.
            out += csvEscape(fields[i]);
        }
        out += u'\n';
    }
    return out;
}

QString exportCards(const std::vector<Card> &cards, ExportFormat format) {
    switch (format) {
    case ExportFormat::Json:
        return exportCardsJson(cards);
    case ExportFormat::NetscapeHtml:
        return exportCardsHtml(cards);
    case ExportFormat::Csv:
        return exportCardsCsv(cards);
    }
    return {};
}

} // namespace tavrin
