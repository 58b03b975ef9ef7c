// The archived copy as the reader and the saved copy read it, and the reader's look.

#include "content/core/article_text.h"
#include "content/core/reader_settings.h"

#include <QTest>

using namespace Qt::StringLiterals;
using tavrin::Card;
using tavrin::ReaderSettings;
using tavrin::TextBlock;

// Registers std::optional<std::string> with the meta-type system so QTest can keep it in data
// columns.
Q_DECLARE_METATYPE(std::optional<std::string>)

namespace {

// A card filled with only the two archive fields articleHtmlFor reads: stored HTML and plain text.
Card cardWith(std::optional<std::string> html, std::optional<std::string> text) {
    Card card;
    card.id = "c1";
    card.url = "https://example.com/a";
    card.cachedHtml = std::move(html);
    card.fullText = std::move(text);
    return card;
}

} // namespace

class TstArticleText : public QObject {
    Q_OBJECT

private slots:
    void articleHtml_data();
    void articleHtml();
    void textBlocks_data();
    void textBlocks();
    void fontSizeSteps_data();
    void fontSizeSteps();
    void themeToggleKeepsSize();
    void colorsAndStyle();
};

// Non-blank cachedHtml wins and is trimmed. Otherwise fullText is split on blank lines into
// escaped paragraphs. A single-line part starting with # becomes h2 with the hashes and following
// space stripped. Nothing usable gives no value.
void TstArticleText::articleHtml_data() {
    QTest::addColumn<std::optional<std::string>>("html");
    QTest::addColumn<std::optional<std::string>>("text");
    QTest::addColumn<QString>("expected"); // "<none>" for none

    using O = std::optional<std::string>;
    QTest::addRow("html trimmed wins over text") << O("  <p>A</p>\n") << O("text") << u"<p>A</p>"_s;
    QTest::addRow("blank html reads the text") << O(" \n\t ") << O("One\n\nTwo") << u"<p>One</p><p>Two</p>"_s;
    QTest::addRow("missing html reads the text") << O() << O("One") << u"<p>One</p>"_s;
    QTest::addRow("neither: none") << O() << O("  ") << u"<none>"_s;
    QTest::addRow("both missing: none") << O() << O() << u"<none>"_s;
    // & is escaped first, so the text's own &lt; becomes &amp;lt; instead of passing through as an
    // entity.
    QTest::addRow("escaped in order")
        << O() << O("a & b < c > d &lt;") << u"<p>a &amp; b &lt; c &gt; d &amp;lt;</p>"_s;
    QTest::addRow("# heading becomes h2") << O() << O("# Title\n\nBody") << u"<h2>Title</h2><p>Body</p>"_s;
    QTest::addRow("### heading is h2 too") << O() << O("### Deep") << u"<h2>Deep</h2>"_s;
    // Only a single-line part loses its hashes. With a line break the part is still tagged h2, but
    // its whole text, hashes included, goes inside.
    QTest::addRow("multi-line # block keeps its whole text")
        << O() << O("# One\nTwo") << u"<h2># One\nTwo</h2>"_s;
    QTest::addRow("line feeds inside a paragraph stay") << O() << O("a\nb") << u"<p>a\nb</p>"_s;
    QTest::addRow("empty parts skipped") << O() << O("a\n\n\n\n  \n\nb") << u"<p>a</p><p>b</p>"_s;
    // No space is needed after the hash, and heading text is escaped like paragraph text.
    QTest::addRow("heading text escaped") << O() << O("#<b>") << u"<h2>&lt;b&gt;</h2>"_s;
}

void TstArticleText::articleHtml() {
    QFETCH(std::optional<std::string>, html);
    QFETCH(std::optional<std::string>, text);
    QFETCH(QString, expected);
    const std::optional<QString> result = tavrin::articleHtmlFor(cardWith(html, text));
    QCOMPARE(result.value_or(u"<none>"_s), expected);
}

// Unlike the HTML path, textBlocksFrom keeps the heading depth: level 1 to 6 for the number of
// hashes, 0 for a paragraph. A multi-line part starting with ## keeps level 2 but also its full
// text.
void TstArticleText::textBlocks_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("levels");
    QTest::addColumn<QStringList>("texts");

    QTest::addRow("paragraphs") << u"a\n\nb"_s << QList<int>{0, 0} << QStringList{u"a"_s, u"b"_s};
    QTest::addRow("one # is a large heading") << u"# Big"_s << QList<int>{1} << QStringList{u"Big"_s};
    QTest::addRow("three # is a medium heading") << u"### Word"_s << QList<int>{3} << QStringList{u"Word"_s};
    QTest::addRow("six #") << u"###### x"_s << QList<int>{6} << QStringList{u"x"_s};
    QTest::addRow("multi-line heading: level 2, whole text")
        << u"## a\nb"_s << QList<int>{2} << QStringList{u"## a\nb"_s};
    // Parts are trimmed, and those left empty produce no block.
    QTest::addRow("blank parts skipped") << u"\n\n a \n\n\n\n"_s << QList<int>{0} << QStringList{u"a"_s};
    QTest::addRow("empty text") << QString() << QList<int>{} << QStringList{};
}

void TstArticleText::textBlocks() {
    QFETCH(QString, text);
    QFETCH(QList<int>, levels);
    QFETCH(QStringList, texts);
    const std::vector<TextBlock> blocks = tavrin::textBlocksFrom(text);
    QCOMPARE(qsizetype(blocks.size()), levels.size());
    for (qsizetype i = 0; i < levels.size(); ++i) {
        QCOMPARE(blocks[std::size_t(i)].level, levels[i]);
        QCOMPARE(blocks[std::size_t(i)].text, texts[i]);
    }
}

// Title size is expected at size + 8 and domain size at size - 4, so 24 gives 32 and 20. A size
// missing from fontSizes() is not snapped to the nearest step; the default 18 stays.
void TstArticleText::fontSizeSteps_data() {
    QTest::addColumn<double>("requested");
    QTest::addColumn<double>("expected");
    QTest::addColumn<double>("title");
    QTest::addColumn<double>("domain");

    QTest::addRow("default stays at 18") << 18.0 << 18.0 << 26.0 << 14.0;
    QTest::addRow("smallest 14") << 14.0 << 14.0 << 22.0 << 10.0;
    QTest::addRow("24: title 32, domain 20") << 24.0 << 24.0 << 32.0 << 20.0;
    QTest::addRow("largest 28") << 28.0 << 28.0 << 36.0 << 24.0;
    // 22 lies between the offered 20 and 24, yet it is ignored rather than rounded.
    QTest::addRow("a size not offered is ignored") << 22.0 << 18.0 << 26.0 << 14.0;
    QTest::addRow("below the range is ignored") << 2.0 << 18.0 << 26.0 << 14.0;
}

void TstArticleText::fontSizeSteps() {
    QFETCH(double, requested);
    QFETCH(double, expected);
    QFETCH(double, title);
    QFETCH(double, domain);
    const ReaderSettings settings = ReaderSettings{}.withFontSize(requested);
    QCOMPARE(settings.fontSize, expected);
    QCOMPARE(settings.titleFontSize(), title);
    QCOMPARE(settings.domainFontSize(), domain);
    QCOMPARE(ReaderSettings::fontSizes(), (QList<double>{14, 16, 18, 20, 24, 28}));
}

// withFontSize and withDarkToggled return changed copies, and each keeps the other setting as it
// was.
void TstArticleText::themeToggleKeepsSize() {
    const ReaderSettings start;
    QVERIFY(!start.dark);
    QCOMPARE(start.fontSize, 18.0);
    const ReaderSettings dark = start.withFontSize(24).withDarkToggled();
    QVERIFY(dark.dark);
    QCOMPARE(dark.fontSize, 24.0);
    const ReaderSettings light = dark.withDarkToggled();
    QVERIFY(!light.dark);
    QCOMPARE(light.fontSize, 24.0);
    QCOMPARE(dark.withFontSize(14).dark, true);
}

void TstArticleText::colorsAndStyle() {
    const ReaderSettings light;
    QCOMPARE(tavrin::colorHex(light.colors().background), u"#fafafa"_s);
    QCOMPARE(tavrin::colorHex(light.colors().text), u"#1a1a1a"_s);
    QCOMPARE(tavrin::colorHex(light.colors().link), u"#1a73e8"_s);
    const ReaderSettings dark = light.withDarkToggled().withFontSize(24);
    QCOMPARE(tavrin::colorHex(dark.colors().background), u"#1a1a2e"_s);
    QCOMPARE(tavrin::colorHex(dark.colors().text), u"#e0e0e0"_s);
    QCOMPARE(tavrin::colorHex(dark.colors().link), u"#6db3f2"_s);
    // The reader sheet must carry the dark link colour, the chosen size in pixels, a 160% line
    // height and a serif font.
    const QString style = tavrin::readerStyleSheet(dark);
    QVERIFY2(style.contains(u"a { color: #6db3f2; }"_s), qPrintable(style));
    QVERIFY(style.contains(u"font-size: 24px"_s));
    QVERIFY(style.contains(u"line-height: 160%"_s));
    QVERIFY(style.contains(u"font-family: serif"_s));
    // Alpha is dropped from the saved copy's colours.
    const QString saved =
        tavrin::savedCopyStyleSheet(QColor(0x12, 0x34, 0x56, 0x80), QColor(0xAB, 0xCD, 0xEF));
    // The 0x80 alpha leaves no trace, and the hex keeps six digits.
    QVERIFY2(saved.contains(u"a { color: #123456; }"_s), qPrintable(saved));
    QVERIFY(saved.contains(u"background-color: #abcdef; padding: 8px"_s));
    QVERIFY(saved.contains(u"p { line-height: 150%; }"_s));
}

QTEST_GUILESS_MAIN(TstArticleText)
#include "tst_article_text.moc"
