// FB2 books read as paragraphs: encodings, the structure of bodies, sections and titles, and
// books that cannot be read.

#include "content/core/fb2_book.h"
#include "content/core/fb2_document.h"

#include <QAbstractItemModelTester>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QStringEncoder>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Builds a complete FB2 book around the given body markup. The declaration is prepended as raw
// bytes so tests can pass other declarations, while the rest is always encoded as UTF-8. The
// description's book title and the trailing binary element lie outside any body, so neither may
// show up among the paragraphs.
QByteArray book(const QString &body,
                const QByteArray &declaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>") {
    const QString text = u"<FictionBook xmlns=\"http://www.gribuser.ru/xml/fictionbook/2.0\" "
                         u"xmlns:l=\"http://www.w3.org/1999/xlink\"><description><title-info>"
                         u"<book-title>Не текст</book-title></title-info></description>"_s +
                         body +
                         u"<binary id=\"c.jpg\" content-type=\"image/jpeg\">AAAA</binary></FictionBook>"_s;
    return declaration + text.toUtf8();
}

// "Глава" and "Текст" in windows-1251.
const QByteArray glava1251 = QByteArray::fromHex("c3ebe0e2e0");
const QByteArray tekst1251 = QByteArray::fromHex("d2e5eaf1f2");

// The encoding name goes into the declaration verbatim, while the text stays raw windows-1251
// bytes. The expected Cyrillic comes out only if the reader honours that name, or one of its
// spellings and aliases.
QByteArray windows1251Book(const QByteArray &encodingName) {
    return "<?xml version=\"1.0\" encoding=\"" + encodingName + "\"?><FictionBook><body><section><title><p>" +
           glava1251 + "</p></title><p>" + tekst1251 + " \xB8\xA8</p></section></body></FictionBook>";
}

} // namespace

// Each test checks readFb2Paragraphs, which returns paragraphs plus an error text; failures also
// cover parseFb2Paragraphs. The last test drives the asynchronous Fb2Document model.
class TstFb2Book : public QObject {
    Q_OBJECT

private slots:
    void paragraphs_data();
    void paragraphs();
    void encodings_data();
    void encodings();
    void failures_data();
    void failures();
    void largeBook();
    void attributeBomb_data();
    void attributeBomb();
    void cancelledReadStops();
    void documentModel();
};

void TstFb2Book::paragraphs_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("expected");

    QTest::addRow("paragraphs in order") << book(u"<body><section><p>Один</p><p> Два </p></section></body>"_s)
                                         << QStringList{u"Один"_s, u"Два"_s};
    QTest::addRow("title with two p: its whole text once, whitespace between kept")
        << book(u"<body><section><title><p>Глава 1</p>\n<p>Начало</p></title><p>Текст</p></section></body>"_s)
        << QStringList{u"Глава 1\nНачало"_s, u"Текст"_s};
    QTest::addRow("title p pieces joined without separator")
        << book(u"<body><title><p>А</p><p>Б</p></title></body>"_s) << QStringList{u"АБ"_s};
    QTest::addRow("subtitle taken, poem lines not")
        << book(
               u"<body><section><subtitle>* * *</subtitle><poem><stanza><v>Строка</v></stanza></poem></section></body>"_s)
        << QStringList{u"* * *"_s};
    QTest::addRow("epigraph and cite give their p")
        << book(u"<body><epigraph><p>Эпиграф</p><text-author>Автор</text-author></epigraph>"
                u"<section><cite><p>Цитата</p></cite></section></body>"_s)
        << QStringList{u"Эпиграф"_s, u"Цитата"_s};
    QTest::addRow("inline markup joined")
        << book(
               u"<body><p>Это <emphasis>важно</emphasis> и <strong>ж</strong>ирно<a l:href=\"#n1\">[1]</a></p></body>"_s)
        << QStringList{u"Это важно и жирно[1]"_s};
    QTest::addRow("empty paragraphs skipped")
        << book(u"<body><p>  </p><empty-line/><p/><p>x</p></body>"_s) << QStringList{u"x"_s};
    QTest::addRow("notes body follows the main one")
        << book(
               u"<body><p>Текст</p></body><body name=\"notes\"><section id=\"n1\"><title><p>1</p></title><p>Примечание</p></section></body>"_s)
        << QStringList{u"Текст"_s, u"1"_s, u"Примечание"_s};
    QTest::addRow("description outside bodies ignored")
        << book(u"<body><p>a</p></body>"_s) << QStringList{u"a"_s};
    QTest::addRow("namespace prefix on elements")
        << QByteArray("<?xml version=\"1.0\"?><fb:FictionBook "
                      "xmlns:fb=\"http://www.gribuser.ru/xml/fictionbook/2.0\">"
                      "<fb:body><fb:p>Префикс</fb:p></fb:body></fb:FictionBook>")
        << QStringList{u"Префикс"_s};
    QTest::addRow("entities and CDATA")
        << book(u"<body><p>a &amp; b &lt;c&gt; &#1046;</p><p><![CDATA[<x>]]></p></body>"_s)
        << QStringList{u"a & b <c> Ж"_s, u"<x>"_s};
    QTest::addRow("body without text: empty list") << book(u"<body><section/></body>"_s) << QStringList{};
}

// Every row must read without error, and both entry points, readFb2Paragraphs and
// parseFb2Paragraphs, must return the same list.
void TstFb2Book::paragraphs() {
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, expected);
    const tavrin::Fb2Paragraphs read = tavrin::readFb2Paragraphs(bytes);
    QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
    QCOMPARE(read.paragraphs, expected);
    QCOMPARE(tavrin::parseFb2Paragraphs(bytes), expected);
}

void TstFb2Book::encodings_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("expected");

    // Every windows-1251 row decodes to the same two paragraphs: the title and the text ending in
    // the two extra bytes.
    const QStringList cyrillic{u"Глава"_s, u"Текст ёЁ"_s};
    QTest::addRow("windows-1251") << windows1251Book("windows-1251") << cyrillic;
    QTest::addRow("Windows-1251 in upper case") << windows1251Book("Windows-1251") << cyrillic;
    QTest::addRow("cp1251 alias") << windows1251Book("cp1251") << cyrillic;
    QTest::addRow("single-quoted declaration")
        << QByteArray(windows1251Book("windows-1251")).replace("\"windows-1251\"", "'windows-1251'")
        << cyrillic;
    // The byte 0xFF can never occur in UTF-8, so the reader must keep going and put U+FFFD in its
    // place rather than fail.
    QTest::addRow("utf-8 with malformed bytes replaced")
        << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><FictionBook><body><p>a\xFF"
                      "b</p></body></FictionBook>")
        << QStringList{u"a\uFFFDb"_s};
    QTest::addRow("no declaration: utf-8")
        << QByteArray("<FictionBook><body><p>Привет</p></body></FictionBook>") << QStringList{u"Привет"_s};
    QTest::addRow("utf-8 byte-order mark")
        << QByteArray("\xEF\xBB\xBF<FictionBook><body><p>Да</p></body></FictionBook>")
        << QStringList{u"Да"_s};
    {
        // WriteBom puts a byte-order mark ahead of the UTF-16LE text, and the reader must find the
        // encoding from that mark.
        QStringEncoder toUtf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
        const QByteArray utf16 = toUtf16.encode(
            u"<?xml version=\"1.0\" encoding=\"utf-16\"?><FictionBook><body><p>Шестнадцать</p></body></FictionBook>"_s);
        QTest::addRow("utf-16 by its byte-order mark") << utf16 << QStringList{u"Шестнадцать"_s};
    }
    QTest::addRow("iso-8859-1 honoured")
        << QByteArray("<?xml version=\"1.0\" "
                      "encoding=\"ISO-8859-1\"?><FictionBook><body><p>caf\xE9</p></body></FictionBook>")
        << QStringList{u"café"_s};
    // "Да" in KOI8-R.
    QTest::addRow("koi8-r honoured through Qt")
        << QByteArray("<?xml version=\"1.0\" "
                      "encoding=\"koi8-r\"?><FictionBook><body><p>\xE4\xC1</p></body></FictionBook>")
        << QStringList{u"Да"_s};
    // The paragraph is UTF-8 source text, so the expected result holds only if an unknown name
    // falls back to UTF-8 instead of failing.
    QTest::addRow("unknown encoding read as utf-8")
        << QByteArray("<?xml version=\"1.0\" "
                      "encoding=\"x-no-such-encoding\"?><FictionBook><body><p>Да</p></body></FictionBook>")
        << QStringList{u"Да"_s};
}

void TstFb2Book::encodings() {
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, expected);
    const tavrin::Fb2Paragraphs read = tavrin::readFb2Paragraphs(bytes);
    QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
    QCOMPARE(read.paragraphs, expected);
}

// Each row must fail with the same generic message and no paragraphs.
void TstFb2Book::failures_data() {
    QTest::addColumn<QByteArray>("bytes");

    QTest::addRow("empty file") << QByteArray();
    QTest::addRow("not xml") << QByteArray("just some text, no markup");
    QTest::addRow("binary bytes") << QByteArray::fromHex("89504e470d0a1a0a0000000d49484452");
    QTest::addRow("unclosed element") << book(u"<body><p>a</body>"_s);
    // The first 150 bytes end inside the description header that book() writes before the body, so
    // the document is cut off mid-element.
    QTest::addRow("truncated book") << book(u"<body><p>Начало</p>"_s).left(150);
    // A well-formed book whose only content is the description and the binary element.
    QTest::addRow("no body") << book(QString());
    QTest::addRow("undeclared entity") << book(u"<body><p>a&nbsp;b</p></body>"_s);
    // Each entity level holds 22 references to the one below it, so the single &e; would expand to
    // 22^4 = 234,256 copies of a's text. The reader must refuse this rather than build it.
    QTest::addRow("entity expansion bomb") << QByteArray(
        "<?xml version=\"1.0\"?><!DOCTYPE b [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">"
        "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
        "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
        "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
        "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">"
        "]><FictionBook><body><p>&e;</p></body></FictionBook>");
    {
        QByteArray deep = "<FictionBook><body>";
        // The 100,000 section tags are never closed, so this is also unfinished XML. The row still
        // expects the generic parse error rather than a crash from the depth.
        for (int i = 0; i < 100000; ++i) {
            deep += "<section>";
        }
        deep += "<p>x</p>";
        QTest::addRow("nesting far too deep") << deep;
    }
}

void TstFb2Book::failures() {
    QFETCH(QByteArray, bytes);
    const tavrin::Fb2Paragraphs read = tavrin::readFb2Paragraphs(bytes);
    // Only readFb2Paragraphs reports the message; parseFb2Paragraphs just returns an empty list.
    QCOMPARE(read.error, u"Не удалось разобрать FB2."_s);
    QVERIFY(read.paragraphs.isEmpty());
    QVERIFY(tavrin::parseFb2Paragraphs(bytes).isEmpty());
}

void TstFb2Book::largeBook() {
    // About 20 MB of windows-1251 text in 200 sections of 500 paragraphs.
    QByteArray bytes = "<?xml version=\"1.0\" encoding=\"windows-1251\"?><FictionBook><body>";
    // Each paragraph is 3 + 5 + 1 + 190 + 5 = 204 bytes, so one section of 500 adds about 102,000
    // bytes.
    const QByteArray paragraph = "<p>" + tekst1251 + " " + QByteArray(190, 'x') + "</p>\n";
    int expected = 0;
    // The size is checked only between sections, so the book ends up to one section past 20 MiB.
    // expected counts one title plus 500 paragraphs per section.
    for (int section = 0; bytes.size() < 20 * 1024 * 1024; ++section) {
        bytes += "<section><title><p>" + glava1251 + " " + QByteArray::number(section) + "</p></title>";
        ++expected;
        for (int i = 0; i < 500; ++i) {
            bytes += paragraph;
            ++expected;
        }
        bytes += "</section>";
    }
    bytes += "</body></FictionBook>";
    const tavrin::Fb2Paragraphs read = tavrin::readFb2Paragraphs(bytes);
    QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
    QCOMPARE(read.paragraphs.size(), expected);
    // The title's text is the windows-1251 word followed by the section number, so the first
    // section gives "Глава 0".
    QCOMPARE(read.paragraphs.first(), u"Глава 0"_s);
    QVERIFY(read.paragraphs.at(1).startsWith(u"Текст xxx"_s));

    // Past the size limit the book is refused before it is read.
    tavrin::Fb2Limits small;
    // A 1 MiB limit is far below the book's size, so the read must stop with the size message and
    // no paragraphs.
    small.maxBytes = 1024 * 1024;
    const tavrin::Fb2Paragraphs refused = tavrin::readFb2Paragraphs(bytes, small);
    QCOMPARE(refused.error, u"Файл слишком большой для просмотра."_s);
    QVERIFY(refused.paragraphs.isEmpty());
}

// An element of 200,000 attributes is refused before the XML reader (quadratic in them) sees it;
// attributes in comments, CDATA and quoted values do not count.
void TstFb2Book::attributeBomb_data() {
    QTest::addColumn<QString>("element");
    QTest::addColumn<bool>("refused");
    QString many;
    // The attributes are named a0 to a199999, each with the value "x".
    for (int i = 0; i < 200000; ++i) {
        many += u" a"_s + QString::number(i) + u"=\"x\""_s;
    }
    QTest::addRow("200,000 attributes") << u"<p"_s + many + u">bomb</p>"_s << true;
    QTest::addRow("in a comment") << u"<!-- <p"_s + many + u"> -->"_s << false;
    QTest::addRow("in CDATA") << u"<p><![CDATA[<p"_s + many + u">]]></p>"_s << false;
    // A thousand '=' characters inside one quoted value are a single attribute, so they must not
    // count toward the limit.
    QTest::addRow("equal signs inside a value")
        << u"<p title=\""_s + QString(1000, u'=') + u"\">ok</p>"_s << false;
    // Cutting before " a256=" keeps a0 through a255, which is 256 attributes. That many must still
    // be accepted.
    QTest::addRow("at the limit") << u"<p"_s + many.left(many.indexOf(u" a256="_s)) + u">ok</p>"_s << false;
}

void TstFb2Book::attributeBomb() {
    QFETCH(QString, element);
    QFETCH(bool, refused);
    // The element follows a paragraph "Текст". An accepted book therefore always starts with that
    // paragraph, whatever the element adds.
    const QByteArray bytes = book(u"<body><section><p>Текст</p>"_s + element + u"</section></body>"_s);
    const tavrin::Fb2Paragraphs read = tavrin::readFb2Paragraphs(bytes);
    if (refused) {
        QCOMPARE(read.error, u"Не удалось разобрать FB2: у элемента слишком много атрибутов."_s);
        QVERIFY(read.paragraphs.isEmpty());
    } else {
        QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
        QCOMPARE(read.paragraphs.first(), u"Текст"_s);
    }
}

// A read whose viewer went away stops at the next element, so that nothing waits for it.
void TstFb2Book::cancelledReadStops() {
    tavrin::Fb2Limits limits;
    // The flag is already set before the read starts, so it must stop before it gathers any
    // paragraph. Only a non-empty error is required, not its wording.
    auto cancelled = std::make_shared<std::atomic_bool>(true);
    limits.cancelled = cancelled;
    const tavrin::Fb2Paragraphs read =
        tavrin::readFb2Paragraphs(book(u"<body><section><p>Текст</p></section></body>"_s), limits);
    QVERIFY(!read.error.isEmpty());
    QVERIFY(read.paragraphs.isEmpty());
}

void TstFb2Book::documentModel() {
    tavrin::Fb2Document document;
    // The tester checks the model's invariants on every change made below, including the resets
    // when the list empties or is replaced.
    QAbstractItemModelTester tester(&document, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy status(&document, &tavrin::Fb2Document::statusChanged);
    QCOMPARE(document.status(), tavrin::Fb2Document::Empty);

    document.setBytes(windows1251Book("windows-1251"));
    // setBytes only marks the document as loading; the read finishes later, hence QTRY_COMPARE for
    // Ready.
    QCOMPARE(document.status(), tavrin::Fb2Document::Loading);
    QTRY_COMPARE(document.status(), tavrin::Fb2Document::Ready);
    QCOMPARE(document.count(), 2);
    QCOMPARE(document.data(document.index(0), tavrin::Fb2Document::TextRole).toString(), u"Глава"_s);
    QCOMPARE(document.paragraph(1), u"Текст ёЁ"_s);

    // The same bytes again are not read again.
    const qsizetype announced = status.size();
    document.setBytes(windows1251Book("windows-1251"));
    QCOMPARE(status.size(), announced);

    // A broken book replacing a good one: the list empties and the view gets the message.
    document.setBytes("<FictionBook><body><p>oops");
    QTRY_COMPARE(document.status(), tavrin::Fb2Document::Failed);
    QCOMPARE(document.count(), 0);
    QCOMPARE(document.errorText(), u"Не удалось разобрать FB2."_s);

    // Bytes replaced while the first read runs: only the last one counts.
    document.setBytes(book(u"<body><p>Первая</p></body>"_s));
    document.setBytes(book(u"<body><p>Вторая</p></body>"_s));
    QTRY_COMPARE(document.status(), tavrin::Fb2Document::Ready);
    // Gives a late result from the first read time to arrive. The count and text below show it did
    // not replace the second read's result.
    QTest::qWait(50);
    QCOMPARE(document.count(), 1);
    QCOMPARE(document.paragraph(0), u"Вторая"_s);
}

QTEST_GUILESS_MAIN(TstFb2Book)
#include "tst_fb2_book.moc"
