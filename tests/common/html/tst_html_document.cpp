#include "common/html/document.h"
#include "common/html/selector.h"
#include "common/html/text_cut.h"

#include <QTest>

using namespace Qt::StringLiterals;
using tavrin::html::Document;
using tavrin::html::Node;
using tavrin::html::Selector;

class TstHtmlDocument : public QObject {
    Q_OBJECT

private slots:
    void parsesAndSerialises_data();
    void parsesAndSerialises();
    void documentParts_data();
    void documentParts();
    void elementText();
    void attributes();
    void treeEdits();
    void deepNestingFromMarkup();
    void deepNestingBuiltInMemory();
    void cutToLength_data();
    void cutToLength();
};

void TstHtmlDocument::parsesAndSerialises_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("bodyHtml");

    QTest::addRow("missing html and body are implied") << u"<p>hi"_s << u"<p>hi</p>"_s;
    QTest::addRow("character references decoded, then escaped again")
        << u"<p>a &amp; b &lt; c&nbsp;d &#x41;&#66; &copy;</p>"_s << u"<p>a &amp; b &lt; c&nbsp;d AB ©</p>"_s;
    QTest::addRow("names lower-cased, bare attribute gets an empty value")
        << u"<DIV ID=x Data-Y='1' hidden></DIV>"_s << u"<div id=\"x\" data-y=\"1\" hidden=\"\"></div>"_s;
    QTest::addRow("a repeated attribute keeps its first value")
        << u"<p id=a id=b>t</p>"_s << u"<p id=\"a\">t</p>"_s;
    QTest::addRow("quotes and ampersands in attribute values")
        << u"<a title='say \"hi\" &amp; <go>'>x</a>"_s
        << u"<a title=\"say &quot;hi&quot; &amp; <go>\">x</a>"_s;
    QTest::addRow("void elements have no end tag") << u"<p>a<br>b<img src=x><input disabled></p>"_s
                                                   << u"<p>a<br>b<img src=\"x\"><input disabled=\"\"></p>"_s;
    QTest::addRow("script and style content stays raw")
        << u"<body><script>if (a < b && c) {}</script><style>p > a {}</style>"_s
        << u"<script>if (a < b && c) {}</script><style>p > a {}</style>"_s;
    QTest::addRow("comments are kept") << u"<p>a<!-- note -->b</p>"_s << u"<p>a<!-- note -->b</p>"_s;
    QTest::addRow("NUL characters become U+FFFD instead of ending the page")
        << QString(u"<p>a"_s + QChar(0) + u"b</p><p>after</p>"_s) << u"<p>a\uFFFDb</p><p>after</p>"_s;
    QTest::addRow("a charset meta does not re-decode text that is already decoded")
        << u"<meta charset=\"windows-1251\"><p>Привет 😀</p>"_s << u"<p>Привет 😀</p>"_s;
    QTest::addRow("unclosed paragraphs and list items close themselves")
        << u"<p>one<p>two<ul><li>a<li>b</ul>"_s << u"<p>one</p><p>two</p><ul><li>a</li><li>b</li></ul>"_s;
    QTest::addRow("unknown HTML5 elements are kept") << u"<article><main><nav>n</nav></main></article>"_s
                                                     << u"<article><main><nav>n</nav></main></article>"_s;
    QTest::addRow("stray end tags are ignored") << u"<div>a</span></b>b</div>"_s << u"<div>ab</div>"_s;
}

void TstHtmlDocument::parsesAndSerialises() {
    QFETCH(QString, html);
    QFETCH(QString, bodyHtml);
    const Document document = Document::parse(html);
    QVERIFY(document.body() != nullptr);
    QCOMPARE(document.body()->innerHtml(), bodyHtml);
}

void TstHtmlDocument::documentParts_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<bool>("hasHtml");
    QTest::addColumn<bool>("hasHead");
    QTest::addColumn<bool>("hasBody");

    QTest::addRow("empty text") << QString() << false << false << false;
    QTest::addRow("blank text") << u"  \n "_s << false << false << false;
    QTest::addRow("head only") << u"<html><head><title>T</title></head></html>"_s << true << true << false;
    QTest::addRow("body content only") << u"<p>x</p>"_s << true << false << true;
    QTest::addRow("full page") << u"<!DOCTYPE html><html><head></head><body></body></html>"_s << true << true
                               << true;
}

void TstHtmlDocument::documentParts() {
    QFETCH(QString, html);
    QFETCH(bool, hasHtml);
    QFETCH(bool, hasHead);
    QFETCH(bool, hasBody);
    const Document document = Document::parse(html);
    QCOMPARE(document.htmlElement() != nullptr, hasHtml);
    QCOMPARE(document.head() != nullptr, hasHead);
    QCOMPARE(document.body() != nullptr, hasBody);
}

void TstHtmlDocument::elementText() {
    const Document document =
        Document::parse(u"<div id=d> a <b>b&amp;</b><script>s()</script>\n<!--c--> 😀</div>");
    const Node *div = document.selectFirst(Selector::parse(u"#d"));
    QVERIFY(div != nullptr);
    // Every descendant text node, script content included, nothing normalised.
    QCOMPARE(div->text(), u" a b&s()\n 😀"_s);
    QCOMPARE(div->textLength(), div->text().size());
    QCOMPARE(div->outerHtml(), u"<div id=\"d\"> a <b>b&amp;</b><script>s()</script>\n<!--c--> 😀</div>"_s);
}

void TstHtmlDocument::attributes() {
    Document document = Document::parse(u"<a HREF=\"/x\" title=\"\">t</a>");
    Node *link = document.selectFirst(Selector::parse(u"a"));
    QVERIFY(link != nullptr);

    QCOMPARE(link->attribute(u"Href"), std::optional<QString>(u"/x"_s));
    QCOMPARE(link->attribute(u"title"), std::optional<QString>(QString()));
    QCOMPARE(link->attribute(u"rel"), std::nullopt);
    QVERIFY(link->hasAttribute(u"TITLE"));
    QCOMPARE(link->attributeOr(u"rel", u"none"_s), u"none"_s);

    link->setAttribute(u"href", u"https://e.test/x"_s);
    link->setAttribute(u"Data-New", u"1"_s);
    QVERIFY(link->removeAttribute(u"TITLE"));
    QVERIFY(!link->removeAttribute(u"title"));
    QCOMPARE(link->outerHtml(), u"<a href=\"https://e.test/x\" data-new=\"1\">t</a>"_s);
}

void TstHtmlDocument::treeEdits() {
    Document document = Document::parse(u"<div id=p><i>1</i><b>2</b><u>3</u></div><span id=s></span>");
    Node *parent = document.selectFirst(Selector::parse(u"#p"));
    Node *span = document.selectFirst(Selector::parse(u"#s"));
    Node *middle = document.selectFirst(Selector::parse(u"b"));
    Node *first = document.selectFirst(Selector::parse(u"i"));
    Node *last = document.selectFirst(Selector::parse(u"u"));

    middle->remove();
    QCOMPARE(parent->innerHtml(), u"<i>1</i><u>3</u>"_s);
    QCOMPARE(middle->parent(), nullptr);
    QCOMPARE(middle->outerHtml(), u"<b>2</b>"_s); // still usable after removal

    first->remove();
    last->remove();
    QCOMPARE(parent->innerHtml(), QString());
    QCOMPARE(parent->firstChild(), nullptr);

    QVERIFY(parent->appendChild(*last));
    QVERIFY(parent->insertBefore(*first, last));
    QVERIFY(span->appendChild(*middle));
    QCOMPARE(document.body()->innerHtml(),
             u"<div id=\"p\"><i>1</i><u>3</u></div><span id=\"s\"><b>2</b></span>"_s);

    // A node cannot become its own descendant.
    QVERIFY(!middle->appendChild(*span));
    QVERIFY(!span->appendChild(*span));

    Node &note = document.createElement(u"em"_s);
    note.appendChild(document.createText(u"<new>"_s));
    QVERIFY(parent->appendChild(note));
    QCOMPARE(parent->innerHtml(), u"<i>1</i><u>3</u><em>&lt;new&gt;</em>"_s);
}

// Browsers cap the nesting while parsing; so does the parser here. Nothing of the page is lost:
// elements past the cap become siblings at the deepest level.
void TstHtmlDocument::deepNestingFromMarkup() {
    constexpr int depth = 100'000;
    QString html;
    for (int i = 0; i < depth; ++i)
        html += u"<div>";
    html += u"deep";
    for (int i = 0; i < depth; ++i)
        html += u"</div>";

    Document document = Document::parse(html);
    const std::vector<Node *> divs = document.select(Selector::parse(u"div"));
    QCOMPARE(int(divs.size()), depth);
    int deepest = 0;
    for (const Node *node = divs.back(); node != nullptr; node = node->parent())
        ++deepest;
    QVERIFY(deepest <= Document::maxParsedDepth + 1); // + 1: the document node
    QCOMPARE(document.body()->text(), u"deep"_s);
    QCOMPARE(document.body()->innerHtml().count(u"<div>"), depth);
}

// Trees built in memory are not capped: every walk must still run without recursion.
void TstHtmlDocument::deepNestingBuiltInMemory() {
    constexpr int depth = 100'000;
    Document document = Document::parse(u"<body></body>");
    Node *current = document.body();
    for (int i = 0; i < depth; ++i) {
        Node &child = document.createElement(i % 2 == 0 ? u"div"_s : u"section"_s);
        current->appendChild(child);
        current = &child;
    }
    Node &leaf = document.createElement(u"span"_s);
    leaf.appendChild(document.createText(u"x"_s));
    current->appendChild(leaf);

    QCOMPARE(document.body()->text(), u"x"_s);
    QCOMPARE(document.body()->textLength(), 1);
    const QString html = document.body()->innerHtml();
    QCOMPARE(html.size(), qsizetype(depth / 2) * (5 + 6 + 9 + 10) + 14);
    QCOMPARE(document.select(Selector::parse(u"div")).size(), std::size_t(depth / 2));
    QCOMPARE(document.select(Selector::parse(u"div > section > div span, p")).size(), std::size_t(1));
    QVERIFY(document.body()->firstChild()->isInclusiveAncestorOf(leaf));

    // Cutting the chain in the middle leaves the upper half intact.
    Node *middle = document.select(Selector::parse(u"div")).at(depth / 4);
    middle->remove();
    QCOMPARE(document.body()->text(), QString());
    QCOMPARE(middle->text(), u"x"_s);
}

void TstHtmlDocument::cutToLength_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<QString>("expected");

    QTest::addRow("shorter stays") << u"abc"_s << 5 << u"abc"_s;
    QTest::addRow("exact length stays") << u"abc"_s << 3 << u"abc"_s;
    QTest::addRow("plain cut") << u"abcdef"_s << 4 << u"abcd"_s;
    QTest::addRow("zero") << u"abc"_s << 0 << QString();
    QTest::addRow("cut after a whole pair") << u"a😀b"_s << 3 << u"a😀"_s;
    QTest::addRow("cut inside a pair moves before it") << u"ab😀"_s << 3 << u"ab"_s;
    QTest::addRow("pair at the very start") << u"😀"_s << 1 << QString();
}

void TstHtmlDocument::cutToLength() {
    QFETCH(QString, text);
    QFETCH(int, maxLength);
    QFETCH(QString, expected);
    QCOMPARE(tavrin::html::cutToLength(text, maxLength), expected);
}

QTEST_GUILESS_MAIN(TstHtmlDocument)
#include "tst_html_document.moc"
