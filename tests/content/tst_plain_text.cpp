// The plain-text view's text for text, CSV and JSON files, its rows, and the document that reads
// them on a worker thread.

#include "content/core/plain_text.h"
#include "content/core/plain_text_document.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QStringEncoder>
#include <QTest>
#include <nlohmann/json.hpp>

using namespace Qt::StringLiterals;
using tavrin::PlainTextForm;

// Registers PlainTextForm as a metatype, so QTest data columns can hold it.
Q_DECLARE_METATYPE(tavrin::PlainTextForm)

namespace {

// Waits for the document's rows; false when they do not come within 10 s.
bool waitReady(tavrin::PlainTextDocument &document) {
    // qWaitFor keeps the event loop running while it waits, so results queued from the worker
    // thread can be delivered.
    return QTest::qWaitFor([&] { return document.status() == tavrin::PlainTextDocument::Ready; }, 10000);
}

// Reads every row through count() and rowText(), not through the model's rowCount(). It therefore
// sees all rows, not only those of the current page.
QStringList rowsOf(const tavrin::PlainTextDocument &document) {
    QStringList rows;
    for (int i = 0; i < document.count(); ++i) {
        rows << document.rowText(i);
    }
    return rows;
}

} // namespace

class TstPlainText : public QObject {
    Q_OBJECT

private slots:
    void forms_data();
    void forms();
    void deepJsonShownAsItStands();
    void hugePrettyJsonShownAsItStands();
    void prettyJsonAsTheLibraryWrites_data();
    void prettyJsonAsTheLibraryWrites();
    void firstRowsComeAhead_data();
    void firstRowsComeAhead();
    void rows_data();
    void rows();
    void document_data();
    void document();
    void documentDropsSupersededWork();
    void documentInPages();
};

// Rows for plainTextFor: the text expected and the error expected. A refused file yields empty
// text together with a message.
void TstPlainText::forms_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<PlainTextForm>("form");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");

    QTest::addRow("text as it stands") << QByteArray("строка 1\r\nстрока 2\n") << PlainTextForm::Text
                                       << u"строка 1\r\nстрока 2\n"_s << QString();
    // The broken sequence becomes U+FFFD, and the byte after it is kept.
    QTest::addRow("malformed utf-8 replaced")
        << QByteArray("a\xC3(b") << PlainTextForm::Text << u"a\uFFFD(b"_s << QString();
    QTest::addRow("byte-order mark dropped")
        << QByteArray("\xEF\xBB\xBFtext") << PlainTextForm::Text << u"text"_s << QString();
    // Empty input is neither an error nor any text.
    QTest::addRow("empty text") << QByteArray() << PlainTextForm::Text << QString() << QString();
    QTest::addRow("csv unchanged, quotes and all")
        << QByteArray("url,title\n\"https://a.test/\",\"Заголовок, с запятой\"\n") << PlainTextForm::Csv
        << u"url,title\n\"https://a.test/\",\"Заголовок, с запятой\"\n"_s << QString();
    // Two spaces per level and keys in the order the file gives them. An empty object stays "{}"
    // on one line, and non-ASCII characters are written as they are, not escaped.
    QTest::addRow("json: two spaces, keys in file order")
        << QByteArray("{\"b\":1,\"a\":[true,null,{\"z\":\"ж\"}],\"c\":{}}") << PlainTextForm::Json
        << u"{\n  \"b\": 1,\n  \"a\": [\n    true,\n    null,\n    {\n      \"z\": \"ж\"\n    }\n  ],\n  \"c\": {}\n}"_s
        << QString();
    QTest::addRow("json with a byte-order mark")
        << QByteArray("\xEF\xBB\xBF{\"a\":1}") << PlainTextForm::Json << u"{\n  \"a\": 1\n}"_s << QString();
    // When parsing fails the raw text is shown, but still without the byte-order mark.
    QTest::addRow("invalid json with a byte-order mark shown without it")
        << QByteArray("\xEF\xBB\xBF{\"a\":") << PlainTextForm::Json << u"{\"a\":"_s << QString();
    // A lone scalar loses its surrounding whitespace.
    QTest::addRow("json scalar") << QByteArray(" 42 ") << PlainTextForm::Json << u"42"_s << QString();
    QTest::addRow("invalid json shown as its text")
        << QByteArray("{\"a\": 1,,}") << PlainTextForm::Json << u"{\"a\": 1,,}"_s << QString();
    QTest::addRow("json with malformed utf-8 in a string")
        << QByteArray("{\"a\":\"x\xFFy\"}") << PlainTextForm::Json << u"{\n  \"a\": \"x\uFFFDy\"\n}"_s
        << QString();
    // Bytes that are not text are refused: empty text and the message.
    QTest::addRow("binary bytes refused")
        << QByteArray::fromHex("89504e470d0a1a0a0000000d") << PlainTextForm::Text << QString()
        << u"Не удалось прочитать файл как текст."_s;
    // The file name's form does not save it: NUL bytes get the file refused under csv too.
    QTest::addRow("binary under a csv name refused")
        << QByteArray("a,b\n\0\0\0", 7) << PlainTextForm::Csv << QString()
        << u"Не удалось прочитать файл как текст."_s;
    {
        // UTF-16 is recognised by its byte-order mark, which is dropped from the text.
        QStringEncoder encoder(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
        const QByteArray utf16 = encoder.encode(u"a;b\nв;г"_s);
        QTest::addRow("utf-16 by its byte-order mark")
            << utf16 << PlainTextForm::Csv << u"a;b\nв;г"_s << QString();
    }
}

void TstPlainText::forms() {
    QFETCH(QByteArray, bytes);
    QFETCH(PlainTextForm, form);
    QFETCH(QString, text);
    QFETCH(QString, error);
    const tavrin::PlainTextContent content = tavrin::plainTextFor(bytes, form);
    QCOMPARE(content.text, text);
    QCOMPARE(content.error, error);
}

void TstPlainText::deepJsonShownAsItStands() {
    // Writing JSON back recurses once per level: a hostile file nested deeper than the limit is
    // shown as its text instead.
    const QByteArray deep = QByteArray(100000, '[') + QByteArray(100000, ']');
    QCOMPARE(tavrin::prettyPrintJson(deep), QString::fromLatin1(deep));
    // Brackets inside strings do not count.
    const QByteArray quoted = "{\"a\": \"" + QByteArray(1000, '[') + "\"}";
    QCOMPARE(tavrin::prettyPrintJson(quoted), u"{\n  \"a\": \""_s + QString(1000, u'[') + u"\"\n}"_s);
    // Nested just within the limit is still pretty-printed.
    const QByteArray within = QByteArray(200, '[') + QByteArray(200, ']');
    QVERIFY(tavrin::prettyPrintJson(within).contains(u"\n"_s));
}

void TstPlainText::hugePrettyJsonShownAsItStands() {
    // 200 levels, then many short values: written with two spaces per level each value's line
    // would take 400 bytes, 20 MB of them gigabytes.
    const QByteArray deepList =
        QByteArray(199, '[') + "[" + QByteArray("1,").repeated(50000) + "1]" + QByteArray(199, ']');
    QCOMPARE(tavrin::prettyPrintJson(deepList, 200, 4 * 1024 * 1024), QString::fromLatin1(deepList));
    // Within the bound it is pretty-printed as usual.
    QVERIFY(tavrin::prettyPrintJson(deepList, 200, 64 * 1024 * 1024).startsWith(u"[\n  [\n    ["_s));
}

// Inputs chosen so that the streaming printer has to match nlohmann's dump exactly: integer limits
// and overflow, exponents, -0.0, escapes, surrogate pairs, empty keys, empty containers and
// top-level scalars.
void TstPlainText::prettyJsonAsTheLibraryWrites_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addRow("nested, empty containers")
        << QByteArray(R"({"a":{},"b":[],"c":[{}],"d":[[],[1,[2,{"e":{"f":[]}}]]],"g":{"h":{}}})");
    QTest::addRow("numbers") << QByteArray(
        R"([0,-1,9223372036854775807,-9223372036854775808,18446744073709551615,1.5e3,-0.0,1e-7,0.1,2.0,1E+2,123456789012345678901234567890])");
    QTest::addRow("strings and escapes")
        << QByteArray(R"({"q\"k\\":"\u0001\t\n\/ \u00e9 \ud83d\ude00 ж","":"","\u001f":"\u007f"})");
    QTest::addRow("top-level scalars: string") << QByteArray(R"( "текст" )");
    QTest::addRow("top-level scalars: null") << QByteArray("null");
    QTest::addRow("top-level scalars: float") << QByteArray("-12.50");
    QTest::addRow("whitespace everywhere") << QByteArray(" {\r\n \"a\" :\t[ true , false ]\n} ");
    QTest::addRow("keys in file order") << QByteArray(R"({"z":1,"a":2,"m":{"y":3,"b":4}})");
}

void TstPlainText::prettyJsonAsTheLibraryWrites() {
    // Written while it is read, the text is what the library's own dump of the parsed document
    // gives, as the viewer showed it before.
    QFETCH(QByteArray, json);
    const auto document = nlohmann::ordered_json::parse(json.cbegin(), json.cend());
    // Indent 2 with spaces, ensure_ascii off, and invalid UTF-8 replaced: the settings
    // prettyPrintJson must reproduce.
    const std::string dumped = document.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    QCOMPARE(tavrin::prettyPrintJson(json), QString::fromStdString(dumped));
}

void TstPlainText::firstRowsComeAhead_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<PlainTextForm>("form");
    // True when the rows delivered early are an exact prefix of the final rows.
    QTest::addColumn<bool>("continued"); // the whole begins with the first rows

    // 20,000 records of 30 bytes each, about 600 KB, ending in 0 so there is no trailing comma.
    const QByteArray records = "[" + QByteArray("{\"k\":[1,\"два\",{\"x\":null}]},").repeated(20000) + "0]";
    QTest::addRow("json") << records << PlainTextForm::Json << true;
    // chopped(1) removes the closing bracket, so the JSON fails to parse and the whole falls back
    // to raw text. The pretty-printed early rows then are no prefix, hence false.
    QTest::addRow("json broken at its end") << records.chopped(1) << PlainTextForm::Json << false;
    QTest::addRow("text with CR LF") << QByteArray("строка\r\n").repeated(30000) << PlainTextForm::Text
                                     << true;
    QTest::addRow("csv") << QByteArray("a,b\n").repeated(100000) << PlainTextForm::Csv << true;
}

void TstPlainText::firstRowsComeAhead() {
    QFETCH(QByteArray, bytes);
    QFETCH(PlainTextForm, form);
    QFETCH(bool, continued);
    QList<tavrin::PlainTextRows> sent;
    tavrin::PlainTextRowOptions options;
    options.maxRowLength = 50;
    // Receives the early batch. The test requires it to be called exactly once.
    options.onFirstRows = [&sent](tavrin::PlainTextRows first) { sent << std::move(first); };
    const tavrin::PlainTextRows whole = tavrin::plainTextRowsFor(bytes, form, options);
    // The early delivery must not change the final text: it equals what plainTextFor gives.
    QCOMPARE(whole.text, tavrin::plainTextFor(bytes, form).text);
    // The first flag marks the early batch; the final result carries it as false.
    QVERIFY(!whole.first);
    QCOMPARE(sent.size(), 1);
    const tavrin::PlainTextRows &first = sent.front();
    QVERIFY(first.first);
    QVERIFY(first.rows.size() > 100);
    // For continued inputs, the early batch is held below half the final rows, so it really comes
    // ahead and is not nearly the whole.
    QVERIFY(!continued || first.rows.size() < whole.rows.size() / 2);
    // The early text stops at a line break, so no row is split between the two deliveries.
    QVERIFY(first.text.endsWith(u'\n'));
    const bool prefix = whole.text.startsWith(first.text) &&
                        std::equal(first.rows.begin(), first.rows.end(), whole.rows.begin());
    QCOMPARE(prefix, continued);
}

void TstPlainText::rows_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("rows");

    QTest::addRow("LF") << u"a\nbb\n\nc"_s << QStringList{u"a"_s, u"bb"_s, u""_s, u"c"_s};
    QTest::addRow("CR LF") << u"a\r\nbb\r\n"_s << QStringList{u"a"_s, u"bb"_s};
    QTest::addRow("CR alone") << u"a\rbb\r\rc"_s << QStringList{u"a"_s, u"bb"_s, u""_s, u"c"_s};
    // CR LF is one break, while LF followed by CR is two: a | (empty) | b | (empty) | c.
    QTest::addRow("mixed, CR LF once")
        << u"a\r\n\nb\n\rc"_s << QStringList{u"a"_s, u""_s, u"b"_s, u""_s, u"c"_s};
    QTest::addRow("no final break") << u"да\nнет"_s << QStringList{u"да"_s, u"нет"_s};
    // A final break opens no row, yet text made only of a break gives one empty row, and empty
    // text gives none.
    QTest::addRow("a final break opens no row") << u"нет\n"_s << QStringList{u"нет"_s};
    QTest::addRow("only a break") << u"\n"_s << QStringList{u""_s};
    QTest::addRow("empty") << QString() << QStringList{};
    // With the bound of 3 used in rows(), "abcdefgh" is cut into abc, def and gh. The break then
    // starts "xy" afresh.
    QTest::addRow("long line cut") << u"abcdefgh\nxy"_s << QStringList{u"abc"_s, u"def"_s, u"gh"_s, u"xy"_s};
    // U+1F600 is a surrogate pair: its halves stay together.
    QTest::addRow("surrogate pair kept whole")
        << u"ab\U0001F600cd"_s << QStringList{u"ab"_s, u"\U0001F600c"_s, u"d"_s};
}

void TstPlainText::rows() {
    QFETCH(QString, text);
    QFETCH(QStringList, rows);
    QStringList cut;
    // Each TextRow is a start and length into the text, so the rows are cut out of it here.
    for (const tavrin::TextRow &row : tavrin::splitIntoRows(text, 3)) {
        cut << text.mid(row.start, row.length);
    }
    QCOMPARE(cut, rows);
}

void TstPlainText::document_data() {
    QTest::addColumn<QByteArray>("bytes");
    // Held as an int because the document takes its own Form enum, cast back in document().
    QTest::addColumn<int>("form");

    QTest::addRow("json") << QByteArray("{\"b\":1,\"a\":[true,null,{\"z\":\"ж\"}],\"c\":{}}")
                          << int(tavrin::PlainTextDocument::Json);
    QTest::addRow("json, malformed utf-8 and CR LF")
        << QByteArray("{\r\n\"a\":\"x\xFFy\",\r\n\"b\":[1.5e3,-0,1E400]}")
        << int(tavrin::PlainTextDocument::Json);
    QTest::addRow("invalid json falls back to its text")
        << QByteArray("{\"a\": 1,,}\r\n[") << int(tavrin::PlainTextDocument::Json);
    QTest::addRow("json of 2 MB") << "[" + QByteArray("{\"k\":[1,\"два\",{\"x\":null}]},").repeated(80000) +
                                         "0]"
                                  << int(tavrin::PlainTextDocument::Json);
    QTest::addRow("csv") << QByteArray("a,b\r\n1,2\r\n") << int(tavrin::PlainTextDocument::Csv);
    QTest::addRow("one line of 1 MB") << QByteArray(1024 * 1024, 'x') << int(tavrin::PlainTextDocument::Text);
    QTest::addRow("empty file") << QByteArray() << int(tavrin::PlainTextDocument::Text);
    QTest::addRow("binary refused") << QByteArray("ab\0cd", 5) << int(tavrin::PlainTextDocument::Text);
}

void TstPlainText::document() {
    // Read on a worker thread, the document holds what the view showed whole before: the same
    // text (a JSON file pretty-printed exactly so), now in rows none longer than the bound.
    QFETCH(QByteArray, bytes);
    QFETCH(int, form);
    // Maps the document's form to PlainTextForm, so the expected result comes from plainTextFor on
    // the same bytes.
    const auto plainForm = form == tavrin::PlainTextDocument::Json  ? PlainTextForm::Json
                           : form == tavrin::PlainTextDocument::Csv ? PlainTextForm::Csv
                                                                    : PlainTextForm::Text;
    const tavrin::PlainTextContent expected = tavrin::plainTextFor(bytes, plainForm);

    tavrin::PlainTextDocument document;
    // Checks that the model's signals and row counts stay consistent while results arrive from the
    // worker thread.
    QAbstractItemModelTester tester(&document, QAbstractItemModelTester::FailureReportingMode::QtTest);
    document.setForm(tavrin::PlainTextDocument::Form(form));
    document.setBytes(bytes);
    QVERIFY(waitReady(document));
    QCOMPARE(document.errorText(), expected.error);
    QCOMPARE(document.text(), expected.text);
    const QStringList rows = rowsOf(document);
    QCOMPARE(document.count(), rows.size());
    qsizetype widest = 0;
    for (const QString &row : rows) {
        QVERIFY(row.size() <= tavrin::PlainTextDocument::kMaxRowLength);
        QVERIFY(!row.contains(u'\n') && !row.contains(u'\r'));
        widest = std::max(widest, row.size());
    }
    QCOMPARE(document.widestRow(), int(widest));
    // Joined again, the rows are the text with its breaks made LF.
    QString normalised = expected.text;
    normalised.replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n');
    if (normalised.endsWith(u'\n')) {
        normalised.chop(1);
    }
    if (bytes == QByteArray(1024 * 1024, 'x')) {
        // 1,048,576 / 1,000 gives 1048 full rows plus one of 576. The pieces join with no
        // separator because no break stood between them.
        QCOMPARE(rows.size(), 1049); // 1,048,576 characters in rows of 1,000
        QCOMPARE(rows.join(QString()), normalised);
    } else {
        QCOMPARE(rows.join(u'\n'), normalised);
    }
    if (!rows.isEmpty()) {
        // The list holds the first page.
        const int last = document.rowCount() - 1;
        QCOMPARE(document.data(document.index(last), tavrin::PlainTextDocument::RowTextRole),
                 QVariant(rows[last]));
    }
}

void TstPlainText::documentDropsSupersededWork() {
    // New bytes while older ones are read: only the newest rows arrive, once.
    tavrin::PlainTextDocument document;
    QList<int> readyCounts;
    connect(&document, &tavrin::PlainTextDocument::statusChanged, this, [&] {
        if (document.status() == tavrin::PlainTextDocument::Ready) {
            readyCounts << document.count();
        }
    });
    // 500,000 lines read as Text, replaced by small bytes before they finish. The form change
    // right after starts yet another read.
    document.setBytes(QByteArray("старые\n").repeated(500000));
    document.setBytes("{\"k\":[1]}");
    document.setForm(tavrin::PlainTextDocument::Json);
    QVERIFY(waitReady(document));
    QCOMPARE(rowsOf(document), (QStringList{u"{"_s, u"  \"k\": ["_s, u"    1"_s, u"  ]"_s, u"}"_s}));
    // A longer wait gives any late result from the older reads time to show up in readyCounts.
    QTest::qWait(300);
    // The small text may be ready at once, before its form changes; the old rows never come.
    QVERIFY(!readyCounts.contains(500000));
    // The last Ready is the five-row pretty-printed JSON.
    QCOMPARE(readyCounts.last(), 5);
    QCOMPARE(document.status(), tavrin::PlainTextDocument::Ready);
    // Two NUL bytes are refused. A refusal still ends in Ready, with the message and zero rows.
    document.setBytes(QByteArray("\0\0", 2));
    QVERIFY(waitReady(document));
    QCOMPARE(document.errorText(), u"Не удалось прочитать файл как текст."_s);
    QCOMPARE(document.count(), 0);
}

void TstPlainText::documentInPages() {
    // 600,000 rows: three pages, the list holding one; the first rows come ahead and the rest
    // fills the first page only.
    tavrin::PlainTextDocument document;
    QAbstractItemModelTester tester(&document, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QByteArray bytes;
    // Lines "0" to "599999", one number per row.
    for (int i = 0; i < 600000; ++i) {
        bytes += QByteArray::number(i) + '\n';
    }
    document.setBytes(bytes);
    QVERIFY(waitReady(document));
    QCOMPARE(document.count(), 600000);
    // Page 2 starts at 500,000, so a page holds 250,000 rows: 600,000 rows fill two pages and
    // leave 100,000 for the third.
    QCOMPARE(document.pageCount(), 3);
    QCOMPARE(document.rowCount(), tavrin::PlainTextDocument::kPageRows);
    QCOMPARE(document.data(document.index(0), Qt::DisplayRole).toString(), u"0"_s);
    document.setPage(2);
    QCOMPARE(document.pageStart(), 500000);
    QCOMPARE(document.rowCount(), 100000);
    QCOMPARE(document.pageRows(), 100000);
    QCOMPARE(document.data(document.index(99999), Qt::DisplayRole).toString(), u"599999"_s);
    QCOMPARE(document.rowText(599999), u"599999"_s);
    // Out-of-range pages are clamped: 7 becomes 2 and -1 becomes 0.
    document.setPage(7);
    QCOMPARE(document.page(), 2);
    document.setPage(-1);
    QCOMPARE(document.page(), 0);
    // Back on page 0, index 249,999 is the last row of the first page.
    QCOMPARE(document.data(document.index(249999), Qt::DisplayRole).toString(), u"249999"_s);
}

// QTEST_GUILESS_MAIN creates no GUI application, so these tests need no display.
QTEST_GUILESS_MAIN(TstPlainText)
#include "tst_plain_text.moc"
