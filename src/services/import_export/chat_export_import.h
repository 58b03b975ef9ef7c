#pragma once

// The reader of a chat's HTML export (Telegram's "Export chat history"): every message with text
// or a web link becomes a chat row.

#include "models/date_time.h"

#include <QString>
#include <optional>
#include <vector>

namespace tavrin {

namespace html {
class Node;
}

struct ChatRow {
    QString content{};             // plain text, the bare link left out
    std::optional<QString> link{}; // the first http(s) link of the message
    // The message's element id with the chat's key in front ("telegram:<chat key>:message42"):
    // message numbers restart in every chat, so the number alone would make a second chat's
    // messages look like repeats of the first one's. None when the message has no id.
    std::optional<QString> sourceId{};
    DateTime createdAt{};

    bool operator==(const ChatRow &) const = default;
};

// Throws ImportFileError for a page cut off before its end.
std::vector<ChatRow> parseChatExport(const QString &html, const DateTime &now);

// A short key of the chat's name as the export's page header gives it ("" without a header):
// the same chat keeps it across exports and across the pages of one export.
QString chatKey(const QString &chatName);

// The first "DD.MM.YYYY hh:mm:ss" in `text`, at the offset that follows it ("UTC+03:00") when
// there is one, else as local time; `now` when there is no text or no match.
DateTime parseChatDate(const std::optional<QString> &text, const DateTime &now);

// The text of a message body: text nodes as they are, `br` as a line break, the anchor that
// only shows `link` left out; lines trimmed, runs of blank lines made one, ends trimmed.
QString chatMessageText(const html::Node &body, const std::optional<QString> &link);

} // namespace tavrin
