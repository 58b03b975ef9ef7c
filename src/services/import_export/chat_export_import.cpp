/*
 * Reads a chat's HTML export page into chat rows. parseChatExport first refuses a page that opens
 * `<html` but never closes it, then keys the chat by a hash of the page header's text and visits
 * each `div.message.default`. For each message it takes the first http(s) anchor in the body as
 * the link and builds the text with chatMessageText, which walks the body through
 * appendChatNodeText and leaves out the anchor that only repeats that link. Messages with neither
 * text nor link are dropped; the date comes from the `title` of `div.date` through parseChatDate,
 * falling back to `now`.
 */
#include "services/import_export/chat_export_import.h"

#include "common/html/document.h"
#include "common/html/selector.h"
#include "services/import_export/import_row.h"

#include <QCryptographicHash>
#include <QRegularExpression>

namespace tavrin {

namespace {

// True only when the anchor points at the chosen link and its visible text is the link itself or
// some other web address, so its text would just repeat an address; an anchor reading "here" keeps
// its words in the message.
bool isBareLinkAnchor(const html::Node &anchor, const std::optional<QString> &link) {
    if (!link || anchor.attributeOr(u"href") != *link) {
        return false;
    }
    const QString shown = anchor.text().trimmed();
    return shown == *link || isWebAddress(shown);
}

// Iterative, so that a deeply nested body cannot exhaust the stack.
void appendChatNodeText(const html::Node &body, const std::optional<QString> &link, QString &buffer) {
    const html::Node *node = body.firstChild();
    while (node) {
        if (node->kind() == html::Node::Kind::Text) {
            buffer += node->data();
        } else if (node->isElement(u"br")) {
            buffer += u'\n';
        } else if (node->isElement() && !(node->isElement(u"a") && isBareLinkAnchor(*node, link))) {
            node = node->nextInTree(&body);
            continue;
        }
        node = node->nextInTreeSkippingChildren(&body);
    }
}

} // namespace

QString chatMessageText(const html::Node &body, const std::optional<QString> &link) {
    QString buffer;
    appendChatNodeText(body, link, buffer);
    QStringList kept;
    bool lastWasBlank = true; // blank lines before the first text are dropped
    // Example: the buffer "\n  hi \n\n\n there\n" gives the lines "hi", "", "there", ""; the
    // leading blank is dropped and the run of two blanks becomes one.
    for (const QString &line : buffer.split(u'\n')) {
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty()) {
            if (!lastWasBlank) {
                kept.append(QString());
            }
            lastWasBlank = true;
        } else {
            kept.append(trimmed);
            lastWasBlank = false;
        }
    }
    // A blank kept after the last text line would end the result with a line break, so trailing
    // empties are removed.
    while (!kept.isEmpty() && kept.back().isEmpty()) {
        kept.removeLast();
    }
    return kept.join(u'\n').trimmed();
}

DateTime parseChatDate(const std::optional<QString> &text, const DateTime &now) {
    if (!text) {
        return now;
    }
    static const QRegularExpression pattern(QStringLiteral(
        "(\\d{2})\\.(\\d{2})\\.(\\d{4}) (\\d{2}):(\\d{2}):(\\d{2})(?:\\s*UTC([+-])(\\d{2}):?(\\d{2}))?"));
    const QRegularExpressionMatch match = pattern.match(*text);
    if (!match.hasMatch()) {
        return now;
    }
    const CivilTime fields{.year = match.captured(3).toInt(),
                           .month = match.captured(2).toInt(),
                           .day = match.captured(1).toInt(),
                           .hour = match.captured(4).toInt(),
                           .minute = match.captured(5).toInt(),
                           .second = match.captured(6).toInt(),
                           .microsecond = 0};
    try {
        // The offset group did not take part in the match, so the time is read as local.
        if (match.capturedLength(7) == 0) {
            return DateTime::local(fields);
        }
        const int sign = match.captured(7) == QLatin1String("-") ? -1 : 1;
        // Example: "15.03.2024 18:05:09 UTC+03:00" gives sign 1 and 180 minutes, so 18:05:09 read
        // as UTC minus 180 minutes is 15:05:09 UTC.
        const int offsetMinutes = match.captured(8).toInt() * 60 + match.captured(9).toInt();
        // The wall time at that offset: the instant is that time read as UTC, minus the offset.
        return DateTime::utc(fields).plus(std::chrono::minutes(-sign * offsetMinutes));
    } catch (const std::out_of_range &) {
        return now; // 31.02.2024 and the like
    }
}

QString chatKey(const QString &chatName) {
    // simplified() trims and collapses inner white space, so "My  Chat " and "My Chat" share a
    // key.
    const QString name = chatName.simplified();
    if (name.isEmpty()) {
        return {};
    }
    // The first 16 hex digits of the SHA-256 of the name's UTF-8 bytes, so equal names give equal
    // keys in every run.
    return QString::fromLatin1(
        QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
}

std::vector<ChatRow> parseChatExport(const QString &html, const DateTime &now) {
    // The export's pages end with </html>; one that opened it and lacks the end was cut off.
    if (html.contains(QLatin1String("<html"), Qt::CaseInsensitive) &&
        !html.contains(QLatin1String("</html>"), Qt::CaseInsensitive)) {
        throw ImportFileError(QStringLiteral(
            "Файл обрывается: похоже, он сохранён или скачан не полностью. Ничего не импортировано."));
    }
    // Parsed once and reused by every later call.
    static const html::Selector messages = html::Selector::parse(u"div.message.default");
    static const html::Selector textBody = html::Selector::parse(u"div.text");
    static const html::Selector anchors = html::Selector::parse(u"a[href]");
    static const html::Selector date = html::Selector::parse(u"div.date");
    static const html::Selector header = html::Selector::parse(u"div.page_header div.text");

    const html::Document document = html::Document::parse(html);
    const html::Node *headerText = document.selectFirst(header);
    // Without a header the key is empty and ids take the form "telegram::message42".
    const QString key = chatKey(headerText ? headerText->text() : QString());
    const QString idPrefix = QStringLiteral("telegram:") + key + u':';

    std::vector<ChatRow> rows;
    for (const html::Node *message : document.select(messages)) {
        ChatRow row;
        const html::Node *body = message->selectFirst(textBody);
        if (body) {
            // The first anchor whose href is a web address wins; later links in the body stay in
            // the text.
            for (const html::Node *anchor : body->select(anchors)) {
                const QString href = anchor->attributeOr(u"href");
                if (isWebAddress(href)) {
                    row.link = href;
                    break;
                }
            }
            row.content = chatMessageText(*body, row.link);
        }
        // A message with no body, or one whose body has no text and no web link, gives no row.
        if (row.content.isEmpty() && !row.link) {
            continue;
        }
        const QString id = message->attributeOr(u"id");
        if (!id.isEmpty()) {
            row.sourceId = idPrefix + id;
        }
        const html::Node *dateElement = message->selectFirst(date);
        // A missing `div.date` or a missing `title` attribute both mean the import time `now`.
        row.createdAt = parseChatDate(dateElement ? dateElement->attribute(u"title") : std::nullopt, now);
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace tavrin
