/*
 * Checks Document::parse against expected serialisations and document structure. Each data-driven
 * row parses markup and compares the innerHtml of the body or the root; the other tests cover
 * attribute lookup, tree edits, selection and the nesting cap while parsing. The deep-nesting
 * tests build trees far deeper than the cap, from markup or with createElement and appendChild,
 * and check that text, innerHtml, select and remove still give whole results. The last pair covers
 * cutToLength, which shortens a string to a length in UTF-16 units without splitting a surrogate
 * pair.
 */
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
    void wholeDocument();
    void elementText();
    void attributes();
    void treeEdits();
    void deepNestingFromMarkup();
    void hostileNesting_data();
    void hostileNesting();
    void deepNestingBuiltInMemory();
    void rawTextContent_data();
    void rawTextContent();
    void cutToLength_data();
    void cutToLength();
};

// html is parsed as a whole page, and bodyHtml is what body()->innerHtml() must return. Each row's
// name states the rule it checks.
void TstHtmlDocument::parsesAndSerialises_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("bodyHtml");

    QTest::addRow("missing html and body are implied") << u"<p>hi"_s << u"<p>hi</p>"_s;
    // &nbsp; is written back by name, while &#x41; and &#66; come back as plain A and B.
    QTest::addRow("character references decoded, then escaped again")
        << u"<p>a &amp; b &lt; c&nbsp;d &#x41;&#66; &copy;</p>"_s << u"<p>a &amp; b &lt; c&nbsp;d AB ©</p>"_s;
    QTest::addRow("names lower-cased, bare attribute gets an empty value")
        << u"<DIV ID=x Data-Y='1' hidden></DIV>"_s << u"<div id=\"x\" data-y=\"1\" hidden=\"\"></div>"_s;
    // The second id is dropped, not merged.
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
    // A NUL inside text must not cut off the rest of the page: the second paragraph has to
    // survive.
    QTest::addRow("NUL characters in text are dropped, as browsers do, instead of ending the page")
        << QString(u"<p>a"_s + QChar(0) + u"b</p><p>after</p>"_s) << u"<p>ab</p><p>after</p>"_s;
    QTest::addRow("NUL characters in attributes become U+FFFD")
        << QString(u"<p title=\"a"_s + QChar(0) + u"b\">t</p>"_s) << u"<p title=\"a\uFFFDb\">t</p>"_s;
    QTest::addRow("a charset meta does not re-decode text that is already decoded")
        << u"<meta charset=\"windows-1251\"><p>Привет 😀</p>"_s << u"<p>Привет 😀</p>"_s;
    QTest::addRow("unclosed paragraphs and list items close themselves")
        << u"<p>one<p>two<ul><li>a<li>b</ul>"_s << u"<p>one</p><p>two</p><ul><li>a</li><li>b</li></ul>"_s;
    QTest::addRow("unknown HTML5 elements are kept") << u"<article><main><nav>n</nav></main></article>"_s
                                                     << u"<article><main><nav>n</nav></main></article>"_s;
    QTest::addRow("stray end tags are ignored") << u"<div>a</span></b>b</div>"_s << u"<div>ab</div>"_s;
    QTest::addRow("source is void: the img of a picture is its sibling")
        << u"<picture><source srcset=a.webp><img src=a.jpg></picture>"_s
        << u"<picture><source srcset=\"a.webp\"><img src=\"a.jpg\"></picture>"_s;
    QTest::addRow("CR LF and lone CR read as LF") << u"<p>a\r\nb\rc</p>"_s << u"<p>a\nb\nc</p>"_s;
    // &notit reads as the legacy &not followed by "it", and &ampx as &amp followed by x. Both gain
    // a semicolon when written back.
    QTest::addRow("legacy references without semicolon")
        << u"<p>&gt &copy 1&lt2 &ampx &notit</p>"_s << u"<p>&gt; © 1&lt;2 &amp;x ¬it</p>"_s;
    // The expected values are the windows-1252 characters for 150, 151 and 128, not C1 controls.
    QTest::addRow("windows-1252 numeric references")
        << u"<p>a&#150;b&#151;c&#128;</p>"_s << u"<p>a\u2013b\u2014c\u20AC</p>"_s;
    // The large values must not wrap around into range. For example, 4294967361 is 2^32 + 65 and
    // must not come out as A; the last reference likewise has 0x41 in its low bits.
    QTest::addRow("references past U+10FFFF, however large, read as U+FFFD")
        << u"<p title=\"&#x80000000;\">&#x110000;&#xFFFFFFFF;&#4294967361;&#x8000000000000041</p>"_s
        << u"<p title=\"\uFFFD\">\uFFFD\uFFFD\uFFFD\uFFFD</p>"_s;
    QTest::addRow("a heading start tag closes an open heading")
        << u"<h1>a<h2>b</h2></h1>"_s << u"<h1>a</h1><h2>b</h2>"_s;
    QTest::addRow("section and article close an open paragraph")
        << u"<p>a<section>b</section><p>c<article>d</article>"_s
        << u"<p>a</p><section>b</section><p>c</p><article>d</article>"_s;
    QTest::addRow("content after the body end tag stays in the body")
        << u"<body><p>a</p></body><p>b</p></html><p>c</p>"_s << u"<p>a</p><p>b</p><p>c</p>"_s;
    QTest::addRow("title and textarea hold text, not markup")
        << u"<body><textarea><b>x</b> &amp;</textarea>"_s
        << u"<textarea>&lt;b&gt;x&lt;/b&gt; &amp;</textarea>"_s;
    // The stray x is moved out in front of the table, and a tbody is implied around the row.
    QTest::addRow("table content outside cells is moved before the table")
        << u"<table><tr>x<td>1</td></tr></table>"_s
        << u"x<table><tbody><tr><td>1</td></tr></tbody></table>"_s;
    // </b> closes the open i too, and i is opened again so that 3 stays italic.
    QTest::addRow("misnested formatting is repaired")
        << u"<p><b>1<i>2</b>3</i>4</p>"_s << u"<p><b>1<i>2</i></b><i>3</i>4</p>"_s;
    // Lower-case viewbox and foreignobject get their svg spelling back. Inside svg, style is not
    // raw text, so <g/> becomes an element and &lt; stays escaped.
    QTest::addRow("svg keeps camel-case names, prefixed attributes, and its style holds markup")
        << u"<svg viewbox=\"0 0 1 1\" xlink:href=#a><foreignobject><br></foreignobject><style>a<g/>&lt;</style></svg>"_s
        << u"<svg viewBox=\"0 0 1 1\" xlink:href=\"#a\"><foreignObject><br></foreignObject><style>a<g></g>&lt;</style></svg>"_s;
    QTest::addRow("a br end tag makes a br element") << u"<p>a</br>b</p>"_s << u"<p>a<br>b</p>"_s;
}

void TstHtmlDocument::parsesAndSerialises() {
    QFETCH(QString, html);
    QFETCH(QString, bodyHtml);
    const Document document = Document::parse(html);
    // body() is checked first because every row relies on the parser implying a body.
    QVERIFY(document.body() != nullptr);
    QCOMPARE(document.body()->innerHtml(), bodyHtml);
}

// Every row expects all three elements; the columns still let a row expect one to be absent.
void TstHtmlDocument::documentParts_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<bool>("hasHtml");
    QTest::addColumn<bool>("hasHead");
    QTest::addColumn<bool>("hasBody");

    // A browser gives every page an html element with a head and a body.
    QTest::addRow("empty text") << QString() << true << true << true;
    QTest::addRow("blank text") << u"  \n "_s << true << true << true;
    QTest::addRow("head only") << u"<html><head><title>T</title></head></html>"_s << true << true << true;
    QTest::addRow("body content only") << u"<p>x</p>"_s << true << true << true;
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

void TstHtmlDocument::wholeDocument() {
    const Document document = Document::parse(
        u"<!--a--><!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01//EN\"><!--b--><title>t</title><p>x"_s);
    // The comments around the doctype stay at the document level. Only the doctype's name is
    // written back; its public id is dropped from the output.
    QCOMPARE(
        document.root().innerHtml(),
        u"<!--a--><!DOCTYPE html><!--b--><html><head><title>t</title></head><body><p>x</p></body></html>"_s);
    // The first child is the comment "a", so its next sibling is the doctype.
    const Node *doctype = document.root().firstChild()->nextSibling();
    QCOMPARE(doctype->kind(), Node::Kind::DocumentType);
    QCOMPARE(doctype->data(), u"html"_s);
    // The public id stays reachable as a "publicid" attribute on the doctype node.
    QCOMPARE(doctype->attribute(u"publicid"), std::optional<QString>(u"-//W3C//DTD HTML 4.01//EN"_s));
    QCOMPARE(doctype->text(), QString());
}

void TstHtmlDocument::elementText() {
    const Document document =
        Document::parse(u"<div id=d> a <b>b&amp;</b><script>s()</script>\n<!--c--> 😀</div>");
    const Node *div = document.selectFirst(Selector::parse(u"#d"));
    QVERIFY(div != nullptr);
    // Every descendant text node, script content included, nothing normalised.
    QCOMPARE(div->text(), u" a b&s()\n 😀"_s);
    // textLength counts UTF-16 units like QString::size, so the emoji counts as two.
    QCOMPARE(div->textLength(), div->text().size());
    QCOMPARE(div->outerHtml(), u"<div id=\"d\"> a <b>b&amp;</b><script>s()</script>\n<!--c--> 😀</div>"_s);
}

void TstHtmlDocument::attributes() {
    Document document = Document::parse(u"<a HREF=\"/x\" title=\"\">t</a>");
    Node *link = document.selectFirst(Selector::parse(u"a"));
    QVERIFY(link != nullptr);

    // Names are looked up case-insensitively: "Href" finds the parsed HREF, stored as href.
    QCOMPARE(link->attribute(u"Href"), std::optional<QString>(u"/x"_s));
    // An empty value is present and empty, which is different from the nullopt of a missing
    // attribute.
    QCOMPARE(link->attribute(u"title"), std::optional<QString>(QString()));
    QCOMPARE(link->attribute(u"rel"), std::nullopt);
    QVERIFY(link->hasAttribute(u"TITLE"));
    QCOMPARE(link->attributeOr(u"rel", u"none"_s), u"none"_s);

    // setAttribute replaces the existing href where it stands. A new name is lower-cased and added
    // at the end, as the expected outerHtml shows.
    link->setAttribute(u"href", u"https://e.test/x"_s);
    link->setAttribute(u"Data-New", u"1"_s);
    // removeAttribute returns true only when it removed something, so the second call returns
    // false.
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

    // A removed node stays alive with its subtree and can be inserted again later.
    middle->remove();
    QCOMPARE(parent->innerHtml(), u"<i>1</i><u>3</u>"_s);
    QCOMPARE(middle->parent(), nullptr);
    QCOMPARE(middle->outerHtml(), u"<b>2</b>"_s); // still usable after removal

    first->remove();
    last->remove();
    QCOMPARE(parent->innerHtml(), QString());
    QCOMPARE(parent->firstChild(), nullptr);

    // appendChild and insertBefore return true when the edit is accepted; insertBefore puts first
    // before last.
    QVERIFY(parent->appendChild(*last));
    QVERIFY(parent->insertBefore(*first, last));
    QVERIFY(span->appendChild(*middle));
    QCOMPARE(document.body()->innerHtml(),
             u"<div id=\"p\"><i>1</i><u>3</u></div><span id=\"s\"><b>2</b></span>"_s);

    // A node cannot become its own descendant.
    QVERIFY(!middle->appendChild(*span));
    QVERIFY(!span->appendChild(*span));

    // createElement and createText return nodes that belong to no parent until they are appended.
    // Text written back is escaped.
    Node &note = document.createElement(u"em"_s);
    note.appendChild(document.createText(u"<new>"_s));
    QVERIFY(parent->appendChild(note));
    QCOMPARE(parent->innerHtml(), u"<i>1</i><u>3</u><em>&lt;new&gt;</em>"_s);
}

// Browsers cap the nesting while parsing; so does the parser here. Nothing of the page is lost:
// elements past the cap become siblings at the deepest level.
void TstHtmlDocument::deepNestingFromMarkup() {
    // 100,000 levels is far past Document::maxParsedDepth.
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
    // Counts the nodes from the last div up to and including the document node.
    for (const Node *node = divs.back(); node != nullptr; node = node->parent())
        ++deepest;
    QVERIFY(deepest <= Document::maxParsedDepth + 1); // + 1: the document node
    QCOMPARE(document.body()->text(), u"deep"_s);
    // Every div is still written out, so none was dropped at the cap.
    QCOMPARE(document.body()->innerHtml().count(u"<div>"), depth);
}

// Shapes of markup that nest without end tags, each in the way the tree builder handles
// differently; none may take more than a moment or nest past the cap, and no text is lost.
void TstHtmlDocument::hostileNesting_data() {
    QTest::addColumn<QString>("open");
    QTest::addColumn<QString>("close");

    // An empty close column means only the opening markup repeats.
    QTest::addRow("unclosed divs") << u"<div>"_s << QString();
    QTest::addRow("self-closed divs") << u"<div/>"_s << QString();
    QTest::addRow("formatting elements") << u"<b>"_s << QString();
    // The </b> end tag never matches an open b, so each repetition leaves one more i open.
    QTest::addRow("formatting elements with attributes") << u"<i class=x>"_s << u"</b>"_s;
    QTest::addRow("tables in cells") << u"<table><tr><td>"_s << QString();
    QTest::addRow("end tags the table hides") << u"<div><table>"_s << u"</div>"_s;
    QTest::addRow("svg groups") << u"<svg><g>"_s << QString();
    QTest::addRow("lists") << u"<ul><li>"_s << QString();
    QTest::addRow("buttons and anchors") << u"<button><a>"_s << u"</p>"_s;
    QTest::addRow("open comment bracket") << u"<!--><span>"_s << QString();
    QTest::addRow("blocks inside formatting elements") << u"<font><div>"_s << u"</font>"_s;
}

void TstHtmlDocument::hostileNesting() {
    QFETCH(QString, open);
    QFETCH(QString, close);
    constexpr int count = 50'000;
    QString html;
    for (int i = 0; i < count; ++i)
        html += open + u"t"_s + close;

    const Document document = Document::parse(html);
    int deepest = 0;
    for (const Node *node = &document.root(); node != nullptr; node = node->nextInTree(nullptr)) {
        int depth = 0;
        // Counting stops at maxParsedDepth + 1 parent links. That is enough to fail the check,
        // while keeping the work for each node bounded on a deep tree.
        for (const Node *up = node; up->parent() != nullptr && depth <= Document::maxParsedDepth;
             up = up->parent())
            ++depth;
        deepest = std::max(deepest, depth);
    }
    QVERIFY2(deepest <= Document::maxParsedDepth, qPrintable(QString::number(deepest)));
    QCOMPARE(document.body()->text().count(u't'), count);
}

// Trees built in memory are not capped: every walk must still run without recursion.
void TstHtmlDocument::deepNestingBuiltInMemory() {
    constexpr int depth = 100'000;
    Document document = Document::parse(u"<body></body>");
    Node *current = document.body();
    for (int i = 0; i < depth; ++i) {
        // Divs and sections alternate, so child selectors below have a fixed pattern to match.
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
    // Each div and section pair adds "<div>" (5), "</div>" (6), "<section>" (9) and "</section>"
    // (10), 30 characters in all. 50,000 pairs give 1,500,000, plus 14 for "<span>x</span>".
    QCOMPARE(html.size(), qsizetype(depth / 2) * (5 + 6 + 9 + 10) + 14);
    QCOMPARE(document.select(Selector::parse(u"div")).size(), std::size_t(depth / 2));
    // Only the span matches the first selector and no p exists, so the result is exactly one
    // element.
    QCOMPARE(document.select(Selector::parse(u"div > section > div span, p")).size(), std::size_t(1));
    QVERIFY(document.body()->firstChild()->isInclusiveAncestorOf(leaf));

    // Cutting the chain in the middle leaves the upper half intact.
    Node *middle = document.select(Selector::parse(u"div")).at(depth / 4);
    middle->remove();
    QCOMPARE(document.body()->text(), QString());
    QCOMPARE(middle->text(), u"x"_s);
}

// The parser reads script and style content apart from the rest of the page; whatever the
// element's context, the tree must be the one the page makes.
void TstHtmlDocument::rawTextContent_data() {
    // documentHtml is the innerHtml of the document root, so the implied html, head and body show
    // up as well.
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("documentHtml");

    QTest::addRow("script and style in head and body")
        << u"<head><style>p > a {}</style><script>var a = '<p>';</script></head><body><script>b()</script>"_s
        << u"<html><head><style>p > a {}</style><script>var a = '<p>';</script></head>"
           u"<body><script>b()</script></body></html>"_s;
    QTest::addRow("a comment opener in a script: the end tag inside the escaped script does not end it")
        << u"<body><script><!--<script>a</script>b--></script><p>c"_s
        << u"<html><head></head><body><script><!--<script>a</script>b--></script><p>c</p></body></html>"_s;
    QTest::addRow("CR LF, NUL and control characters in script text are replaced as in other text")
        << QString(u"<body><script>a\r\nb\rc"_s + QChar(0) + u"d\u0001e\u0085f</script>"_s)
        << u"<html><head></head><body><script>a\nb\nc\uFFFDd\uFFFDe\uFFFDf</script></body></html>"_s;
    // "</style" without its ">" at the end of input stays as text; the writer then adds a real end
    // tag after it.
    QTest::addRow("an end tag cut off at the end of the page is text")
        << u"<body><style>a{}</style"_s
        << u"<html><head></head><body><style>a{}</style</style></body></html>"_s;
    QTest::addRow("a script start tag in a frameset is dropped with its text")
        << u"<frameset><script>abc</script></frameset>"_s
        << u"<html><head></head><frameset></frameset></html>"_s;
    QTest::addRow("svg script and style hold markup; HTML script inside foreignObject is raw")
        << u"<svg><script>a<g/></script><style>b<g/></style><foreignObject><script>c<g/></script></foreignObject></svg>"_s
        << u"<html><head></head><body><svg><script>a<g></g></script><style>b<g></g></style>"
           u"<foreignObject><script>c<g/></script></foreignObject></svg></body></html>"_s;
    // Past the cap an element's children go beside it, and so does a script's text.
    QTest::addRow("a script past the nesting cap has its text beside it")
        << QString(u"<div>"_s.repeated(Document::maxParsedDepth + 1) + u"<script>x</script>"_s)
        << QString(u"<html><head></head><body>"_s + u"<div>"_s.repeated(Document::maxParsedDepth - 3) +
                   u"<div></div>"_s.repeated(4) + u"<script></script>x"_s +
                   u"</div>"_s.repeated(Document::maxParsedDepth - 3) + u"</body></html>"_s);
}

void TstHtmlDocument::rawTextContent() {
    QFETCH(QString, html);
    QFETCH(QString, documentHtml);
    QCOMPARE(Document::parse(html).root().innerHtml(), documentHtml);
}

// maxLength and the lengths below are in UTF-16 units, in which the emoji counts as two.
void TstHtmlDocument::cutToLength_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<QString>("expected");

    QTest::addRow("shorter stays") << u"abc"_s << 5 << u"abc"_s;
    QTest::addRow("exact length stays") << u"abc"_s << 3 << u"abc"_s;
    QTest::addRow("plain cut") << u"abcdef"_s << 4 << u"abcd"_s;
    QTest::addRow("zero") << u"abc"_s << 0 << QString();
    // "a😀b" is 4 units long; a cut at 3 ends just after the pair, so the pair is kept.
    QTest::addRow("cut after a whole pair") << u"a😀b"_s << 3 << u"a😀"_s;
    // A cut at 3 in "ab😀" would split the pair, so the cut moves back to 2.
    QTest::addRow("cut inside a pair moves before it") << u"ab😀"_s << 3 << u"ab"_s;
    // The only cut point before the pair is 0, so nothing is left.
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
