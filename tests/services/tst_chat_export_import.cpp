/*
 * Tests the import of a chat exported as an HTML page. The cases cover extracting message text,
 * parsing the date held in a message's title, reading whole pages into ChatRow values, and turning
 * rows into JSON records for a user. Helpers build a minimal export page with the chat name in the
 * header and message divs in the history, so each test sets only the parts it checks. Data moves
 * in one direction: parseChatExport turns HTML into ChatRow values, and buildChatRows turns those
 * rows plus a user id into JSON objects.
 */
#include "common/html/document.h"
#include "common/html/selector.h"
#include "services/import_export/chat_export_import.h"
#include "services/import_export/import_batches.h"

#include <QTest>

using namespace tavrin;

namespace {

// A fixed "now" of 1.8e9 seconds, given in microseconds, is the fallback date whenever a message
// date is missing or invalid. It formats as 2027-01-15T08:00:00.000Z, as buildsRows expects.
const DateTime kNow = DateTime::fromMicrosecondsSinceEpoch(1'800'000'000LL * 1'000'000, true);

// The chat name goes into the header's bold text div and the messages into the history div, the
// two places the parser reads.
QString page(const QString &chatName, const QString &messages) {
    return u"<!DOCTYPE html><html><head><meta charset=\"utf-8\"/><title>Exported Data</title></head><body>"
           "<div class=\"page_wrap\"><div class=\"page_header\"><div class=\"content\">"
           "<div class=\"text bold\">"_qs +
           chatName + u"</div></div></div><div class=\"page_body chat_page\"><div class=\"history\">"_qs +
           messages + u"</div></div></div></body></html>"_qs;
}

// Fills %1 with the number in the id "message<N>", %2 with the title date and %3 with the text.
// The default date carries a +03:00 offset.
QString message(int number, const QString &text, const QString &date = u"16.12.2026 10:15:30 UTC+03:00"_qs) {
    return QStringLiteral(
               "<div class=\"message default clearfix\" id=\"message%1\">"
               "<div class=\"body\"><div class=\"pull_right date details\" title=\"%2\">10:15</div>"
               "<div class=\"from_name\">Анна</div><div class=\"text\">%3</div></div></div>")
        .arg(QString::number(number), date, text);
}

// Wrapping the body in div.text guarantees that selectFirst finds an element, so dereferencing its
// result is sound here.
QString textOf(const QString &bodyHtml, const std::optional<QString> &link) {
    const html::Document document =
        html::Document::parse(u"<div class=\"text\">"_qs + bodyHtml + u"</div>"_qs);
    return chatMessageText(*document.selectFirst(html::Selector::parse(u"div.text")), link);
}

} // namespace

class TstChatExportImport : public QObject {
    Q_OBJECT

private slots:
    void messageText_data();
    void messageText();
    void dates_data();
    void dates();
    void readsMessages();
    void keysSourceIdsPerChat();
    void refusesCutOffPage();
    void buildsRows();
};

// An empty link cell stands for no link and becomes std::nullopt in the test slot.
void TstChatExportImport::messageText_data() {
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("text");
    QTest::addRow("bare link removed")
        << u"Look: <a href=\"https://a.ru\">https://a.ru</a>"_qs << u"https://a.ru"_qs << u"Look:"_qs;
    // An anchor for the message link is removed when its visible text is an address, even one
    // shortened with an ellipsis. Ordinary anchor text is kept.
    QTest::addRow("link shown as another address is removed too")
        << u"<a href=\"https://a.ru/x\">https://a.ru/…</a> ok"_qs << u"https://a.ru/x"_qs << u"ok"_qs;
    QTest::addRow("anchor with other text kept") << u"read <a href=\"https://a.ru\">this article</a>"_qs
                                                 << u"https://a.ru"_qs << u"read this article"_qs;
    // Line breaks and whitespace-only lines collapse into a single blank line between text lines.
    QTest::addRow("br, two blank lines, a line: one blank line between")
        << u"first<br><br>\n  \n<br>second"_qs << QString() << u"first\n\nsecond"_qs;
    QTest::addRow("blank lines before and after dropped, lines trimmed")
        << u"<br>  <br> a  <br>  b <br><br>"_qs << QString() << u"a\nb"_qs;
    QTest::addRow("nested elements walked")
        << u"<strong>bold <em>it</em></strong> tail"_qs << QString() << u"bold it tail"_qs;
}

void TstChatExportImport::messageText() {
    QFETCH(QString, body);
    QFETCH(QString, link);
    QFETCH(QString, text);
    QCOMPARE(textOf(body, link.isEmpty() ? std::nullopt : std::optional<QString>(link)), text);
}

void TstChatExportImport::dates_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("utcText");
    // The offset is subtracted to reach UTC: 10:15:30 at +03:00 gives 07:15:30Z, and 23:00 at
    // -05:00 gives 04:00 on the next day.
    QTest::addRow("offset honoured") << u"16.12.2026 10:15:30 UTC+03:00"_qs << u"2026-12-16T07:15:30.000Z"_qs;
    QTest::addRow("negative offset") << u"01.01.2025 23:00:00 UTC-05:00"_qs << u"2025-01-02T04:00:00.000Z"_qs;
    QTest::addRow("no match: now") << u"вчера"_qs << QString::fromStdString(formatDateTime(kNow));
    // 31 February matches the pattern but is not a real date, so the fallback applies as it does
    // for text that does not match.
    QTest::addRow("impossible day: now")
        << u"31.02.2024 10:00:00 UTC+00:00"_qs << QString::fromStdString(formatDateTime(kNow));
}

void TstChatExportImport::dates() {
    QFETCH(QString, title);
    QFETCH(QString, utcText);
    QCOMPARE(QString::fromStdString(formatDateTime(parseChatDate(title, kNow).toUtc())), utcText);
    // A missing title falls back to now; this check runs again for every row.
    QCOMPARE(parseChatDate(std::nullopt, kNow), kNow);
}

// The page holds six divs. The whitespace-only message 3 and the service message are expected to
// be dropped, which leaves four rows.
void TstChatExportImport::readsMessages() {
    const QString html = page(
        u"Чат"_qs,
        message(1, u"<a href=\"https://only.link\">https://only.link</a>"_qs) +
            message(2,
                    u"Text and <a href=\"javascript:x\">js</a> <a href=\"http://l.ru\">http://l.ru</a>"_qs) +
            message(3, u"  "_qs) + message(4, u"just a note"_qs) +
            u"<div class=\"message service\" id=\"message5\"><div class=\"body details\">joined</div></div>"
            "<div class=\"message default clearfix joined\"><div class=\"body\"><div class=\"text\">no id, "
            "no date</div></div></div>"_qs);
    const std::vector<ChatRow> rows = parseChatExport(html, kNow);
    QCOMPARE(rows.size(), 4u);
    QCOMPARE(rows[0].link, u"https://only.link"_qs);
    QCOMPARE(rows[0].content, QString());
    // The javascript: anchor is not taken as the link, and its text "js" stays in the content. The
    // bare http anchor becomes the link and is removed from the text.
    QCOMPARE(rows[1].link, u"http://l.ru"_qs);
    QCOMPARE(rows[1].content, u"Text and js"_qs);
    QCOMPARE(rows[2].link, std::nullopt);
    QCOMPARE(rows[2].content, u"just a note"_qs);
    QCOMPARE(QString::fromStdString(formatDateTime(rows[2].createdAt.toUtc())),
             u"2026-12-16T07:15:30.000Z"_qs);
    // The last row is the joined message with no id or date: it has no source id and falls back to
    // now.
    QCOMPARE(rows[3].sourceId, std::nullopt);
    QCOMPARE(rows[3].createdAt, kNow);
}

// Source ids are expected to start with "telegram:" and end with ":message<N>". The chat name is
// trimmed first, so padded and unpadded names give the same id, while different chats give
// different ids.
void TstChatExportImport::keysSourceIdsPerChat() {
    const auto idOf = [](const QString &chat) {
        return parseChatExport(page(chat, message(42, u"hi"_qs)), kNow).front().sourceId.value_or(QString());
    };
    QVERIFY(idOf(u"Первый"_qs).endsWith(u":message42"_qs));
    QVERIFY(idOf(u"Первый"_qs).startsWith(u"telegram:"_qs));
    QCOMPARE(idOf(u"Первый"_qs), idOf(u"  Первый "_qs));
    QVERIFY(idOf(u"Первый"_qs) != idOf(u"Второй"_qs));
}

// Cutting the last 40 characters removes closing markup, and the parser must throw ImportFileError
// rather than return partial rows.
void TstChatExportImport::refusesCutOffPage() {
    QString html = page(u"Чат"_qs, message(1, u"a"_qs) + message(2, u"b"_qs));
    html.truncate(html.size() - 40);
    QVERIFY_THROWS_EXCEPTION(ImportFileError, parseChatExport(html, kNow));
}

// The third row has whitespace-only content and no link, so it is expected to be dropped. The
// other rows have their content and link trimmed.
void TstChatExportImport::buildsRows() {
    const std::vector<ChatRow> rows{
        {.content = u" text "_qs,
         .link = u" https://a "_qs,
         .sourceId = u"telegram:k:message1"_qs,
         .createdAt = kNow},
        {.content = u"note"_qs, .link = std::nullopt, .sourceId = std::nullopt, .createdAt = kNow},
        {.content = u"  "_qs, .link = std::nullopt, .sourceId = u"x"_qs, .createdAt = kNow},
    };
    const auto built = buildChatRows(rows, u"u1"_qs);
    QCOMPARE(built.size(), 2u);
    // The link row gets an empty title, its trimmed content as the description, type "link",
    // source "telegram" and kNow as created_at.
    QCOMPARE(QString::fromStdString(built[0].dump()),
             QStringLiteral("{\"user_id\":\"u1\",\"url\":\"https://"
                            "a\",\"title\":\"\",\"description\":\"text\",\"type\":\"link\","
                            "\"source\":\"telegram\",\"source_id\":\"telegram:k:message1\",\"created_at\":"
                            "\"2027-01-15T08:00:00.000Z\"}"));
    // A row without a link becomes a note, and a missing source id is written as JSON null.
    QVERIFY(built[1]["type"] == "note");
    QVERIFY(built[1]["source_id"].is_null());
}

QTEST_GUILESS_MAIN(TstChatExportImport)
#include "tst_chat_export_import.moc"
