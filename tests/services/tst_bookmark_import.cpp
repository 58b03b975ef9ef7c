/*
 * Tests bookmark import and export. Import runs decodeImportFile on raw bytes, then
 * parseBookmarkFile, which picks JSON, Netscape HTML or CSV from the content, refuses files whose
 * name disagrees with it or that are cut off, and yields ImportRow values with counts of skipped
 * entries. buildInsertRows then turns the rows into JSON insert records, checking them against
 * already stored URLs and against each other, and splitIntoBatches groups those records. Export
 * writes cards in the same three formats, and the round trip feeds each export back through the
 * parser to confirm it reads back as written.
 */
#include "services/import_export/bookmark_export.h"
#include "services/import_export/bookmark_file_import.h"
#include "services/import_export/csv_text.h"
#include "services/import_export/import_batches.h"

#include <QTest>

using namespace tavrin;
using Json = nlohmann::ordered_json;

// Registers the enum with the meta-type system so QTest::addColumn and QFETCH can carry it.
Q_DECLARE_METATYPE(tavrin::BookmarkFileFormat)

namespace {

// Builds an exact UTC instant with zero microseconds, the form the parsers are expected to produce
// for dates given to the second.
DateTime utc(int year, int month, int day, int hour, int minute, int second) {
    return DateTime::utc(CivilTime{.year = year,
                                   .month = month,
                                   .day = day,
                                   .hour = hour,
                                   .minute = minute,
                                   .second = second,
                                   .microsecond = 0});
}

Card card(std::string url, std::string title, std::optional<std::string> description = std::nullopt,
          std::vector<std::string> tags = {}, BookmarkType type = BookmarkType::link) {
    Card c;
    c.id = "0b7a9a51-3f1d-4f43-9d53-5b8f0e0c0a1" + std::to_string(url.size() % 10);
    c.userId = "7e2c52c4-4a0b-4a61-8d0e-8d2f6d1e3a77";
    c.url = std::move(url);
    c.title = std::move(title);
    c.description = std::move(description);
    c.tags = std::move(tags);
    c.type = type;
    c.createdAt = utc(2024, 3, 1, 9, 30, 15);
    c.updatedAt = c.createdAt;
    return c;
}

QString csvFile(const QString &lines) {
    return lines;
}

} // namespace

class TstBookmarkImport : public QObject {
    Q_OBJECT

private slots:
    void detectsFormat_data();
    void detectsFormat();
    void refusesFiles_data();
    void refusesFiles();
    void decodesOnlyUtf8_data();
    void decodesOnlyUtf8();
    void readsCsvRecords_data();
    void readsCsvRecords();
    void readsCsvBookmarks_data();
    void readsCsvBookmarks();
    void readsNetscapeBookmarks();
    void netscapeEdgeCases_data();
    void netscapeEdgeCases();
    void readsCardsJson();
    void buildsRowsWithDuplicatesAndColumns();
    void batchesByFiveHundred();
    void summarisesSkips_data();
    void summarisesSkips();
    void exportsByteForByte_data();
    void exportsByteForByte();
    void roundTrips_data();
    void roundTrips();
};

// Leading white space is skipped before looking for '[' or '{'. A DOCTYPE, an html element or an
// anchor anywhere marks HTML, and anything else is taken as CSV.
void TstBookmarkImport::detectsFormat_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<BookmarkFileFormat>("format");
    QTest::addRow("JSON list after white space") << u"\n  [ ]"_qs << BookmarkFileFormat::Json;
    QTest::addRow("JSON object") << u"{\"a\":1}"_qs << BookmarkFileFormat::Json;
    QTest::addRow("browser file, DOCTYPE first")
        << u"<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<DL><p></DL>"_qs << BookmarkFileFormat::NetscapeHtml;
    QTest::addRow("html element") << u"<HTML><body></body></HTML>"_qs << BookmarkFileFormat::NetscapeHtml;
    QTest::addRow("an anchor anywhere")
        << u"junk <A HREF=\"http://a\">a</A>"_qs << BookmarkFileFormat::NetscapeHtml;
    QTest::addRow("CSV otherwise") << u"URL,Title\nhttp://a,b\n"_qs << BookmarkFileFormat::Csv;
}

void TstBookmarkImport::detectsFormat() {
    QFETCH(QString, text);
    QFETCH(BookmarkFileFormat, format);
    QCOMPARE(detectBookmarkFormat(text), format);
}

// A name whose extension, in any case, disagrees with the detected format is refused, and the
// message quotes the base name without its directory. The other rows report content problems: JSON
// cut off or nested 100 levels deep, HTML or CSV ending mid-entry, or a CSV header without an
// address column. Only the start of each message is compared.
void TstBookmarkImport::refusesFiles_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("messageStart");
    QTest::addRow(".json holding CSV")
        << u"url\nhttp://a\n"_qs << u"/tmp/bookmarks.json"_qs << u"Файл «bookmarks.json» назван как JSON"_qs;
    QTest::addRow(".csv holding HTML")
        << u"<a href=\"http://a\">a</a>"_qs << u"x.CSV"_qs << u"Файл «x.CSV» назван как CSV"_qs;
    QTest::addRow("truncated JSON") << u"[{\"id\": \"1\", \"url\": \"http://a"_qs << u"b.json"_qs
                                    << u"Файл JSON повреждён или обрывается"_qs;
    QTest::addRow("JSON nested past the bound")
        << (QString(100, u'[') + QString(100, u']')) << u""_qs << u"Файл JSON вложен слишком глубоко"_qs;
    QTest::addRow("bookmark file cut after a link")
        << u"<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<DL><p>\n<DT><A HREF=\"http://a\">a</A>\n<DT><A HREF=\"http://b"_qs
        << u"b.html"_qs << u"Файл обрывается"_qs;
    QTest::addRow("CSV cut inside quotes")
        << u"url,title\nhttp://a,\"never closed\n"_qs << u"b.csv"_qs << u"Файл обрывается"_qs;
    QTest::addRow("CSV without an address column")
        << u"name,notes\nx,y\n"_qs << u""_qs << u"В первой строке CSV нет столбца с адресом"_qs;
}

// The parse result is ignored; reaching QFAIL means no ImportFileError was thrown.
void TstBookmarkImport::refusesFiles() {
    QFETCH(QString, text);
    QFETCH(QString, fileName);
    QFETCH(QString, messageStart);
    try {
        parseBookmarkFile(text, fileName);
        QFAIL("no error");
    } catch (const ImportFileError &error) {
        QVERIFY2(error.message().startsWith(messageStart), qPrintable(error.message()));
    }
}

// An empty expected text marks a row that must be refused. A BOM is stripped, and both invalid
// bytes and a multi-byte sequence cut off at the end are refused rather than replaced.
void TstBookmarkImport::decodesOnlyUtf8_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text"); // empty: refused
    QTest::addRow("UTF-8 with BOM") << QByteArray("\xEF\xBB\xBFurl\n") << u"url\n"_qs;
    QTest::addRow("Cyrillic UTF-8") << QByteArray("\xD0\x9F") << u"П"_qs;
    QTest::addRow("windows-1251 refused") << QByteArray("url\n\xCF\xF0\xE8") << QString();
    QTest::addRow("sequence cut at the end refused") << QByteArray("ab\xD0") << QString();
}

// Either branch checks the row's intent: a decode must match a non-empty expectation, and a
// refusal must be expected and name UTF-8 in its message.
void TstBookmarkImport::decodesOnlyUtf8() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    try {
        QCOMPARE(decodeImportFile(bytes), text);
        QVERIFY(!text.isEmpty());
    } catch (const ImportFileError &error) {
        QVERIFY2(text.isEmpty(), qPrintable(error.message()));
        QVERIFY(error.message().contains(u"UTF-8"_qs));
    }
}

// Records end at LF or CR LF, while a lone CR stays inside the field. Doubled quotes inside a
// quoted field give one quote, text after a closing quote is appended to the field, and lines with
// nothing on them produce no record.
void TstBookmarkImport::readsCsvRecords_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<QStringList>>("records");
    QTest::addRow("plain, LF") << u"a,b\nc,d\n"_qs
                               << QList<QStringList>{{u"a"_qs, u"b"_qs}, {u"c"_qs, u"d"_qs}};
    QTest::addRow("CRLF ends, last field without CR")
        << u"a,b\r\nc,d\r\n"_qs << QList<QStringList>{{u"a"_qs, u"b"_qs}, {u"c"_qs, u"d"_qs}};
    QTest::addRow("quoted comma, quote and line break")
        << u"\"x,y\",\"say \"\"hi\"\"\",\"l1\nl2\"\n"_qs
        << QList<QStringList>{{u"x,y"_qs, u"say \"hi\""_qs, u"l1\nl2"_qs}};
    QTest::addRow("BOM dropped") << u"\uFEFFurl\n"_qs << QList<QStringList>{{u"url"_qs}};
    QTest::addRow("trailing comma gives an empty last field")
        << u"a,\n"_qs << QList<QStringList>{{u"a"_qs, u""_qs}};
    QTest::addRow("text after a closing quote stays in the field")
        << u"\"a\"b,c\n"_qs << QList<QStringList>{{u"ab"_qs, u"c"_qs}};
    QTest::addRow("blank lines give no record")
        << u"a\n\n\r\nb"_qs << QList<QStringList>{{u"a"_qs}, {u"b"_qs}};
    QTest::addRow("lone CR is data") << u"a\rb\n"_qs << QList<QStringList>{{u"a\rb"_qs}};
}

// Every row here is well formed, so the reader must not report an unterminated quote. Records are
// copied into a QList to compare with the table.
void TstBookmarkImport::readsCsvRecords() {
    QFETCH(QString, text);
    QFETCH(QList<QStringList>, records);
    const CsvRecords read = readCsvRecords(text);
    QVERIFY(!read.unterminatedQuote);
    QCOMPARE(QList<QStringList>(read.records.begin(), read.records.end()), records);
}

void TstBookmarkImport::readsCsvBookmarks_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<ImportRow>>("rows");
    QTest::addColumn<int>("withoutAddress");

    QTest::addRow("header URL,Title,Tags: trimmed, lower-cased; tags split at ; and ,")
        << u" URL ,Title,Tags\nhttp://a.ru,A,\"a; b,c\"\n"_qs
        << QList<ImportRow>{{.url = u"http://a.ru"_qs, .title = u"A"_qs, .tags = {u"a"_qs, u"b"_qs, u"c"_qs}}}
        << 0;
    // Ten digits are read as seconds since the epoch in UTC, so 1,700,000,000 s becomes
    // 1,700,000,000,000,000 µs.
    QTest::addRow("ten-digit date is epoch seconds, UTC")
        << u"url,created_at\nhttps://a,1700000000\n"_qs
        << QList<ImportRow>{{.url = u"https://a"_qs,
                             .title = u"https://a"_qs,
                             .createdAt = DateTime::fromMicrosecondsSinceEpoch(1700000000LL * 1000000, true)}}
        << 0;
    QTest::addRow("ISO date with zone, CRLF, last column")
        << u"url,date\r\nhttps://a,2024-03-01T09:30:15Z\r\n"_qs
        << QList<ImportRow>{{.url = u"https://a"_qs,
                             .title = u"https://a"_qs,
                             .createdAt = utc(2024, 3, 1, 9, 30, 15)}}
        << 0;
    // An unreadable date leaves createdAt empty but keeps the row.
    QTest::addRow("unreadable date gives none")
        << u"url,date\nhttps://a,yesterday\n"_qs
        << QList<ImportRow>{{.url = u"https://a"_qs, .title = u"https://a"_qs}} << 0;
    QTest::addRow("javascript: and a bare host are dropped")
        << u"url,title\njavascript:alert(1),x\nexample.com,y\nhttps://ok,z\n"_qs
        << QList<ImportRow>{{.url = u"https://ok"_qs, .title = u"z"_qs}} << 2;
    QTest::addRow("aliases: link, name, note, image; only a web cover")
        << u"link,name,note,image\nhttp://a,N,D,https://img\nhttp://b,,,file:///etc/passwd\n"_qs
        << QList<ImportRow>{{.url = u"http://a"_qs,
                             .title = u"N"_qs,
                             .description = u"D"_qs,
                             .cover = u"https://img"_qs},
                            {.url = u"http://b"_qs, .title = u"http://b"_qs}}
        << 0;
    QTest::addRow("description with commas and line breaks")
        << u"url,description\nhttp://a,\"one, two\nthree\"\n"_qs
        << QList<ImportRow>{{.url = u"http://a"_qs,
                             .title = u"http://a"_qs,
                             .description = u"one, two\nthree"_qs}}
        << 0;
    // Neither the empty line nor the line of spaces becomes a row or counts towards
    // withoutAddress. A line shorter than the header leaves the absent columns empty.
    QTest::addRow("blank line and short line")
        << u"url,title,description\n\n   \nhttp://a\n"_qs
        << QList<ImportRow>{{.url = u"http://a"_qs, .title = u"http://a"_qs}} << 0;
    // When two header cells share a name, the later column supplies the value.
    QTest::addRow("later column of the same name counts")
        << u"url,url\nhttp://a,http://b\n"_qs
        << QList<ImportRow>{{.url = u"http://b"_qs, .title = u"http://b"_qs}} << 0;
    QTest::addRow("BOM before the header")
        << u"\uFEFFurl\nhttp://a\n"_qs << QList<ImportRow>{{.url = u"http://a"_qs, .title = u"http://a"_qs}}
        << 0;
}

void TstBookmarkImport::readsCsvBookmarks() {
    QFETCH(QString, text);
    QFETCH(QList<ImportRow>, rows);
    QFETCH(int, withoutAddress);
    const ParsedBookmarks parsed = parseBookmarkFile(csvFile(text), u"list.csv"_qs);
    QCOMPARE(QList<ImportRow>(parsed.rows.begin(), parsed.rows.end()), rows);
    QCOMPARE(parsed.withoutWebAddress, withoutAddress);
}

// Entities in attributes and text are decoded, ADD_DATE 1709285415 becomes 2024-03-01 09:30:15
// UTC, and TAGS is split at commas with blanks trimmed and empty pieces dropped. The DD after an
// anchor gives its description, while the folder's H3 and DD give no row. An anchor without text
// takes its URL as title, lower-case attribute names are read, and ADD_DATE 0 gives no date.
void TstBookmarkImport::readsNetscapeBookmarks() {
    const QString file = u"<!DOCTYPE NETSCAPE-Bookmark-file-1>\n"
                         "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n"
                         "<TITLE>Bookmarks</TITLE>\n<H1>Bookmarks</H1>\n<DL><p>\n"
                         "    <DT><H3 ADD_DATE=\"1\">Folder</H3>\n"
                         "    <DD>About the folder\n"
                         "    <DL><p>\n"
                         "        <DT><A HREF=\"https://a.ru/?x=1&amp;y=2\" ADD_DATE=\"1709285415\" TAGS=\" "
                         "t1, ,t2\">A &quot;x&quot;</A>\n"
                         "        <DD>First line\n"
                         "        <DT><A href=\"http://b.ru\" add_date=\"0\"></A>\n"
                         "        <DT><A HREF=\"place:sort=8\">Firefox query</A>\n"
                         "        <DT><A HREF=\"HTTP://upper.ru\">upper-case scheme</A>\n"
                         "    </DL><p>\n"
                         "</DL><p>\n"_qs;
    const ParsedBookmarks parsed = parseBookmarkFile(file, u"bookmarks.html"_qs);
    const QList<ImportRow> expected{
        {.url = u"https://a.ru/?x=1&y=2"_qs,
         .title = u"A \"x\""_qs,
         .description = u"First line"_qs,
         .createdAt = utc(2024, 3, 1, 9, 30, 15),
         .tags = {u"t1"_qs, u"t2"_qs}},
        {.url = u"http://b.ru"_qs, .title = u"http://b.ru"_qs},
    };
    QCOMPARE(QList<ImportRow>(parsed.rows.begin(), parsed.rows.end()), expected);
    // The place: query and the upper-case HTTP scheme are both counted as without a web address,
    // so the scheme check on import is case-sensitive.
    QCOMPARE(parsed.withoutWebAddress, 2);
}

// A date that is not a number, is negative or lies beyond the calendar is dropped without losing
// the row. The title is the anchor's text with inner tags removed, trimmed, and only a DD right
// after the anchor supplies a description.
void TstBookmarkImport::netscapeEdgeCases_data() {
    QTest::addColumn<QString>("anchor");
    QTest::addColumn<ImportRow>("row");
    QTest::addRow("ADD_DATE not a number") << u"<A HREF=\"http://a\" ADD_DATE=\"soon\">t</A>"_qs
                                           << ImportRow{.url = u"http://a"_qs, .title = u"t"_qs};
    QTest::addRow("ADD_DATE negative") << u"<A HREF=\"http://a\" ADD_DATE=\"-5\">t</A>"_qs
                                       << ImportRow{.url = u"http://a"_qs, .title = u"t"_qs};
    QTest::addRow("ADD_DATE past the calendar")
        << u"<A HREF=\"http://a\" ADD_DATE=\"99999999999999999\">t</A>"_qs
        << ImportRow{.url = u"http://a"_qs, .title = u"t"_qs};
    QTest::addRow("title is the anchor's text, trimmed")
        << u"<A HREF=\"http://a\">  <b>bold</b> t \n</A>"_qs
        << ImportRow{.url = u"http://a"_qs, .title = u"bold t"_qs};
    QTest::addRow("next sibling not a dd: no description")
        << u"<A HREF=\"http://a\">t</A><DT>other"_qs << ImportRow{.url = u"http://a"_qs, .title = u"t"_qs};
}

void TstBookmarkImport::netscapeEdgeCases() {
    QFETCH(QString, anchor);
    QFETCH(ImportRow, row);
    // The anchor is wrapped in a DL with a DT and passed straight to parseNetscapeBookmarks,
    // bypassing format detection, and exactly one row must come out.
    const ParsedBookmarks parsed = parseNetscapeBookmarks(u"<DL><p><DT>"_qs + anchor + u"\n</DL>"_qs);
    QCOMPARE(parsed.rows.size(), 1u);
    QCOMPARE(parsed.rows.front(), row);
}

void TstBookmarkImport::readsCardsJson() {
    Card withCover = card("https://a.ru", "A", "d", {"x"});
    withCover.coverImageUrl = "https://img/1.png";
    Card script = card("javascript:alert(1)", "bad");
    Card fileCover = card("https://b.ru", "B");
    fileCover.coverImageUrl = "file:///etc/passwd";
    const QString json = exportCardsJson({withCover, script, fileCover});
    // One element that is not a card, one object missing its keys.
    QString text = json;
    // The two extra elements go just before the closing bracket, making them the last of the list.
    text.insert(text.lastIndexOf(u']'), u", 7, {\"url\": \"https://c\"}"_qs);
    const ParsedBookmarks parsed = parseBookmarkFile(text, u"cards.json"_qs);
    const QList<ImportRow> expected{
        {.url = u"https://a.ru"_qs,
         .title = u"A"_qs,
         .description = u"d"_qs,
         .createdAt = utc(2024, 3, 1, 9, 30, 15),
         .tags = {u"x"_qs},
         .cover = u"https://img/1.png"_qs},
        {.url = u"https://b.ru"_qs, .title = u"B"_qs, .createdAt = utc(2024, 3, 1, 9, 30, 15)},
    };
    QCOMPARE(QList<ImportRow>(parsed.rows.begin(), parsed.rows.end()), expected);
    QCOMPARE(parsed.withoutWebAddress, 1);
    QCOMPARE(parsed.badRows, 2);
    // One object is one card.
    QCOMPARE(parseCardsJson(QString::fromStdString(cardToJson(withCover).dump())).rows.size(), 1u);
}

void TstBookmarkImport::buildsRowsWithDuplicatesAndColumns() {
    const std::vector<ImportRow> rows{
        {.url = u" http://known "_qs, .title = u"k"_qs},
        {.url = u"http://new"_qs,
         .title = u" T "_qs,
         .description = u" D "_qs,
         .createdAt = utc(2024, 3, 1, 9, 30, 15),
         .tags = {u"a"_qs},
         .cover = u" https://c "_qs},
        {.url = u"http://new"_qs, .title = u"again"_qs},
        {.url = u"http://plain"_qs, .title = u"p"_qs},
        {.url = u"   "_qs, .title = u"empty"_qs},
    };
    const InsertPlan plan = buildInsertRows(rows, {u"http://known"_qs}, u"u1"_qs);
    QCOMPARE(plan.duplicates, 2);
    QCOMPARE(plan.withoutAddress, 1);
    QCOMPARE(plan.rows.size(), 2u);
    // Records carry their keys in a fixed order. Title, description and cover are trimmed, and
    // created_at is written with milliseconds and a Z.
    QCOMPARE(
        QString::fromStdString(plan.rows[0].dump()),
        QStringLiteral("{\"user_id\":\"u1\",\"url\":\"http://"
                       "new\",\"title\":\"T\",\"description\":\"D\",\"type\":\"link\",\"tags\":[\"a\"],"
                       "\"cover_image_url\":\"https://c\",\"created_at\":\"2024-03-01T09:30:15.000Z\"}"));
    // A row without a description gets an empty string, and without a cover or date those keys are
    // left out rather than written as null.
    QCOMPARE(QString::fromStdString(plan.rows[1].dump()),
             QStringLiteral("{\"user_id\":\"u1\",\"url\":\"http://"
                            "plain\",\"title\":\"p\",\"description\":\"\",\"type\":\"link\",\"tags\":[]}"));
}

// 1,200 rows make batches of 500, 500 and 200 in input order, so the last record is site/1199. No
// rows give no batches, not one empty batch.
void TstBookmarkImport::batchesByFiveHundred() {
    std::vector<ImportRow> rows;
    for (int i = 0; i < 1200; ++i) {
        rows.push_back({.url = QStringLiteral("https://site/%1").arg(i), .title = u"t"_qs});
    }
    const std::vector<Json> batches = splitIntoBatches(buildInsertRows(rows, {}, u"u"_qs).rows);
    QCOMPARE(batches.size(), 3u);
    QCOMPARE(batches[0].size(), 500u);
    QCOMPARE(batches[1].size(), 500u);
    QCOMPARE(batches[2].size(), 200u);
    QVERIFY(batches[2][199]["url"] == "https://site/1199");
    QVERIFY(splitIntoBatches({}).empty());
}

void TstBookmarkImport::summarisesSkips_data() {
    QTest::addColumn<int>("inserted");
    QTest::addColumn<int>("duplicates");
    QTest::addColumn<int>("withoutAddress");
    QTest::addColumn<int>("badRows");
    QTest::addColumn<QString>("text");
    // The parenthesis appears only when something was skipped, and each zero count is left out, so
    // duplicates alone show just that reason.
    QTest::addRow("nothing skipped") << 3 << 0 << 0 << 0 << u"Импортировано карточек: 3"_qs;
    QTest::addRow("duplicates only") << 0 << 4 << 0 << 0
                                     << u"Импортировано карточек: 0 (пропущено дублей: 4)"_qs;
    QTest::addRow("every reason") << 5 << 2 << 1 << 3
                                  << u"Импортировано карточек: 5 (пропущено дублей: 2, без веб-адреса: 1, "
                                     "нечитаемых записей: 3)"_qs;
}

void TstBookmarkImport::summarisesSkips() {
    QFETCH(int, inserted);
    QFETCH(int, duplicates);
    QFETCH(int, withoutAddress);
    QFETCH(int, badRows);
    QFETCH(QString, text);
    // The braced list gives the four counts in the order inserted, duplicates, without address,
    // unreadable.
    QCOMPARE(importSummaryText({inserted, duplicates, withoutAddress, badRows}), text);
}

// In HTML, &, ", < and > in the title and & in the href are escaped, tags are joined by commas
// with an empty TAGS kept, the description follows DD as written, and the note without a URL is
// left out. In CSV, a field with a quote, comma or line break is quoted with its inner quotes
// doubled, tags are joined by ';', and the note appears with an empty url.
void TstBookmarkImport::exportsByteForByte_data() {
    QTest::addColumn<ExportFormat>("format");
    QTest::addColumn<QString>("text");
    QTest::addRow("HTML")
        << ExportFormat::NetscapeHtml
        << u"<!DOCTYPE NETSCAPE-Bookmark-file-1>\n"
           "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n"
           "<TITLE>Bookmarks</TITLE>\n<H1>Bookmarks</H1>\n<DL><p>\n"
           "    <DT><A HREF=\"https://a.ru/?q=1&amp;r=2\" ADD_DATE=\"1709285415\" TAGS=\"a,b\">Say "
           "&quot;hi&quot; &amp; &lt;go&gt;</A>\n"
           "    <DD>line 1\nline 2\n"
           "    <DT><A HREF=\"https://b.ru\" ADD_DATE=\"1709285415\" TAGS=\"\">Comma, here</A>\n"
           "</DL><p>\n"_qs;
    QTest::addRow("CSV") << ExportFormat::Csv
                         << u"url,title,description,tags,type,is_favorite,created_at\n"
                            "https://a.ru/?q=1&r=2,\"Say \"\"hi\"\" & <go>\",\"line 1\nline "
                            "2\",a;b,link,true,2024-03-01T09:30:15.000Z\n"
                            "https://b.ru,\"Comma, here\",,,link,false,2024-03-01T09:30:15.000Z\n"
                            ",Заметка,текст,,note,false,2024-03-01T09:30:15.000Z\n"_qs;
}

void TstBookmarkImport::exportsByteForByte() {
    QFETCH(ExportFormat, format);
    QFETCH(QString, text);
    // Only the first card is a favourite, which shows as true in the CSV is_favorite column.
    Card first = card("https://a.ru/?q=1&r=2", "Say \"hi\" & <go>", "line 1\nline 2", {"a", "b"});
    first.isFavorite = true;
    const std::vector<Card> cards{first, card("https://b.ru", "Comma, here"),
                                  card("", "Заметка", "текст", {}, BookmarkType::note)};
    QCOMPARE(exportCards(cards, format), text);
}

void TstBookmarkImport::roundTrips_data() {
    QTest::addColumn<ExportFormat>("format");
    QTest::addRow("JSON") << ExportFormat::Json;
    QTest::addRow("HTML") << ExportFormat::NetscapeHtml;
    QTest::addRow("CSV") << ExportFormat::Csv;
}

// The note has no address, so each format brings back just the two bookmark cards, in order, each
// equal to what cardToImportRow makes of its card. The Cyrillic path, the check mark, and the
// quotes, commas and CR LF in the description all survive, except that HTML turns CR LF into LF.
void TstBookmarkImport::roundTrips() {
    QFETCH(ExportFormat, format);
    const std::vector<Card> cards{
        card("https://a.ru/?q=1&r=2", "Say \"hi\", & <go>", "line 1\r\nline, \"2\"", {"a", "b c"}),
        card("https://b.ru/путь", "Юникод ✓", std::nullopt, {}),
        card("", "Заметка", "без адреса", {}, BookmarkType::note),
    };
    const ParsedBookmarks parsed = parseBookmarkFile(exportCards(cards, format), exportFileName(format));
    QCOMPARE(parsed.rows.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        ImportRow expected = cardToImportRow(cards[i]);
        if (format == ExportFormat::NetscapeHtml) {
            // HTML reads CR LF as LF.
            expected.description.replace(u"\r\n"_qs, u"\n"_qs);
        }
        QCOMPARE(parsed.rows[i], expected);
    }
    // Imported again against what the first import stored: everything is a duplicate.
    const InsertPlan first = buildInsertRows(parsed.rows, {}, u"u"_qs);
    QSet<QString> stored;
    for (const Json &row : first.rows) {
        stored.insert(QString::fromStdString(row["url"].get<std::string>()));
    }
    // Both rows now match a stored URL, so both are counted as duplicates and none would be
    // inserted.
    QCOMPARE(buildInsertRows(parsed.rows, stored, u"u"_qs).duplicates, 2);
}

QTEST_GUILESS_MAIN(TstBookmarkImport)
#include "tst_bookmark_import.moc"
