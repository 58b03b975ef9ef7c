/*
 * Checks article extraction on documents parsed from HTML strings. findContentRoot picks the node
 * holding the article, extractArticleText turns its blocks into plain text, and extractArticleHtml
 * returns its inner markup with noise removed, attributes pruned and references made absolute
 * against pageUri. The root search tries article, main and [role=main] in that order, taking the
 * first with more than 200 units of trimmed text. Otherwise it descends from body to the
 * best-scoring child while that child keeps at least 0.6 of its parent's score, with link text not
 * counted. The last test builds a tree too deep for recursion.
 */
#include "common/html/document.h"
#include "services/article_extraction.h"

#include <QTest>

using namespace Qt::StringLiterals;
using tavrin::html::Document;
using tavrin::html::Node;

namespace {

// Base for resolving references; its path, query and fragment are what the link rows in
// articleHtml_data resolve against.
const QUrl pageUri(u"https://example.com/news/item.html?id=7"_s);

QString letters(QChar c, qsizetype count) {
    return QString(count, c);
}

// The root is named by its id, or by its tag when it has none.
QString describe(const Node *node) {
    // A null root would show as "none", though every row here expects a node.
    if (node == nullptr)
        return u"none"_s;
    return node->attributeOr(u"id", node->tagName());
}

} // namespace

class TstArticleExtraction : public QObject {
    Q_OBJECT

private slots:
    void contentRoot_data();
    void contentRoot();
    void articleText_data();
    void articleText();
    void articleHtml_data();
    void articleHtml();
    void deepPageBuiltInMemory();
};

void TstArticleExtraction::contentRoot_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("root");

    const QString text200 = letters(u'a', 200);
    const QString text201 = letters(u'a', 201);
    const QString text300 = letters(u'm', 300);

    // Whitespace around the text is trimmed before counting, so 201 'a's qualify even with spaces
    // and line breaks around them.
    QTest::addRow("article with 201 units of trimmed text")
        << u"<article id=art>  \n"_s + text201 + u"\n  </article>"_s << u"art"_s;
    // Exactly 200 units is not enough, so the article is passed over and main, with 300, is the
    // first candidate that qualifies.
    QTest::addRow("article with exactly 200 is passed over for main")
        << u"<article id=art>  "_s + text200 + u"  </article><main id=m>"_s + text300 + u"</main>"_s
        << u"m"_s;
    QTest::addRow("then [role=main]")
        << u"<article>"_s + text200 + u"</article><main>short</main><div id=rm role=main>"_s + text300 +
               u"</div>"_s
        << u"rm"_s;
    // The article holds only 200 units, so no candidate qualifies. The descent moves from body to
    // div a, which holds all the text, and does not step into the article, so the root stops at a.
    QTest::addRow("then the descent from body")
        << u"<div id=a> more words<article>"_s + text200 + u"</article></div>"_s << u"a"_s;
    // Selectors are tried in the order article, main, [role=main], so the 201-unit article wins
    // over an earlier and longer main.
    QTest::addRow("first qualifying candidate in selector order, not the longest")
        << u"<main id=m>"_s + text300 + u"</main><article id=art>"_s + text201 + u"</article>"_s << u"art"_s;
    QTest::addRow("candidate order beats document order")
        << u"<div id=rm role=main>"_s + text300 + u"</div><main id=m>"_s + text300 + u"</main>"_s << u"m"_s;
    // The 5,000 linked characters score nothing, so content, with 1,000 units, is body's best
    // child. Inside it each paragraph holds 500, half of content's score and under 0.6, so the
    // descent stops at content.
    QTest::addRow("links do not count: the content div wins and the descent goes on inside")
        << u"<div id=links>"_s + u"<a href=#>"_s + letters(u'l', 5000) + u"</a>"_s +
               u"</div><div id=content><p id=p1>"_s + letters(u'x', 500) + u"</p><p id=p2>"_s +
               letters(u'y', 500) + u"</p></div>"_s
        << u"content"_s;
    QTest::addRow("descent goes on while a child keeps enough of the text")
        << u"<div id=outer><div id=inner><p id=p>"_s + text300 + u"</p></div></div>"_s << u"p"_s;
    QTest::addRow("equal highest scores: the earlier child")
        // The nested link (a table cell may hold one) counts twice against body, so each half
        // still holds 0.6 of body's score.
        << u"<div id=first>"_s + letters(u'f', 300) + u"</div><div id=second>"_s + letters(u's', 300) +
               u"</div><a href=#><table><tr><td><a href=#>"_s + text200 + u"</a></td></tr></table></a>"_s
        << u"first"_s;
    QTest::addRow("best child of 150 stays in the parent")
        << u"<div id=small>"_s + letters(u's', 150) + u"</div>"_s + letters(u't', 300) << u"body"_s;
    // Body scores 900. Its best child, p1, holds 500, which is under 0.6 × 900 = 540, so the root
    // stays at body.
    QTest::addRow("child with less than 0.6 of the parent's score stays in the parent")
        << u"<div id=p1>"_s + letters(u'a', 500) + u"</div><div id=p2>"_s + letters(u'b', 400) + u"</div>"_s
        << u"body"_s;
    // Body scores 1,000 and big holds 600, exactly 0.6 of it, so the comparison is inclusive and
    // the descent moves into big.
    QTest::addRow("child scoring exactly 0.6 of the parent descends")
        << u"<div id=big>"_s + letters(u'a', 600) + u"</div><div>"_s + letters(u'b', 400) + u"</div>"_s
        << u"big"_s;
    // Parsing always makes a body, as browsers do.
    QTest::addRow("a page with only a head: its empty body")
        << u"<html><head><title>"_s + text300 + u"</title></head></html>"_s << u"body"_s;
    QTest::addRow("empty page: its empty body") << QString() << u"body"_s;
}

void TstArticleExtraction::contentRoot() {
    QFETCH(QString, html);
    QFETCH(QString, root);
    const Document document = Document::parse(html);
    // describe names the root by its id, or by its tag when it has none, so a wrong root shows up
    // by name in the failure message.
    QCOMPARE(describe(tavrin::findContentRoot(document)), root);
}

void TstArticleExtraction::articleText_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("text");

    // A block nested in another block is emitted again, so the li's text appears with its bullet
    // and then once more as the paragraph. Blocks are separated by a blank line.
    QTest::addRow("nested blocks each count") << u"<ul><li><p>Item</p></li></ul>"_s << u"• Item\n\nItem"_s;
    // A heading gets one '#' per level, followed by a space.
    QTest::addRow("heading levels as marks") << u"<h1>One</h1><h3>Three</h3><h6>Six</h6><p>text</p>"_s
                                             << u"# One\n\n### Three\n\n###### Six\n\ntext"_s;
    QTest::addRow("whitespace collapsed and trimmed, no-break space included")
        << u"<p>  a \n\t b&nbsp;&nbsp;c  </p>"_s << u"a b c"_s;
    QTest::addRow("empty blocks skipped") << u"<p> </p><p>x</p><li>\n</li>"_s << u"x"_s;
    QTest::addRow("quotes and preformatted text are blocks")
        << u"<blockquote>q</blockquote><pre>  code\n  more</pre>"_s << u"q\n\ncode more"_s;
    // When the root has no block elements at all, its whole text is collapsed into one line, and
    // the line breaks between the divs become spaces.
    QTest::addRow("text only in div and span: the whole text collapsed")
        << u"<div>a <span>b</span>\n c</div>\n<div>d</div>"_s << u"a b c d"_s;
    // Navigation, header, footer, aside, script, style, noscript, form controls, the navigation,
    // banner and contentinfo roles, iframes and SVG text are all left out, whether or not they
    // hold paragraphs.
    QTest::addRow("noise never contributes")
        << u"<p>keep</p><nav><p>n</p></nav><header><h1>h</h1></header><footer><p>f</p></footer>"
           u"<aside><p>a</p></aside><script>s</script><style>p{}</style><noscript><p>ns</p></noscript>"
           u"<form><button>b</button><input "
           u"value=v><select><option>o</option></select><textarea>t</textarea></form>"
           u"<div role=navigation><p>rn</p></div><div role=banner><p>rb</p></div>"
           u"<div role=contentinfo><p>rc</p></div><iframe src=x></iframe><svg><text>sv</text></svg>"_s
        << u"keep"_s;
    QTest::addRow("no root, no text") << QString() << QString();
    {
        // The cap plus one unit of plain text is cut to exactly articleTextCap units.
        const QString big = letters(u'a', tavrin::articleTextCap + 1);
        QTest::addRow("100,001 units are cut to 100,000")
            << u"<p>"_s + big + u"</p>"_s << big.left(tavrin::articleTextCap);
        // The emoji starts at index articleTextCap − 1, so keeping cap units would leave its high
        // surrogate alone. The cut backs off to cap − 1 units and the tail is lost.
        const QString astral = letters(u'a', tavrin::articleTextCap - 1) + u"😀tail"_s;
        QTest::addRow("a cut never splits a surrogate pair")
            << u"<p>"_s + astral + u"</p>"_s << letters(u'a', tavrin::articleTextCap - 1);
    }
}

void TstArticleExtraction::articleText() {
    QFETCH(QString, html);
    QFETCH(QString, text);
    Document document = Document::parse(html);
    QCOMPARE(tavrin::extractArticleText(document), text);
}

void TstArticleExtraction::articleHtml_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("fragment");

    // On the image, src is made absolute, while srcset, loading and data-src are dropped and
    // width, style and alt stay. Every value is written back in double quotes.
    QTest::addRow("image made absolute, lazy attributes gone, sizes and style kept")
        << u"<p><img src=\"/img/a.jpg\" srcset=\"/img/a2.jpg 2x\" width=\"300\" style=\"border:0\" "
           u"loading=lazy "
           u"data-src=\"/x.jpg\" alt=\"A\"></p>"_s
        << u"<p><img src=\"https://example.com/img/a.jpg\" width=\"300\" style=\"border:0\" alt=\"A\"></p>"_s;
    // On the div, class, id, style, onclick and align are removed while data-x and title are kept;
    // style survives on the image above but not here.
    QTest::addRow("presentational attributes removed, others kept")
        << u"<div class=c id=i style=s onclick=f() data-x=1 title=t align=left>x</div>"_s
        << u"<div data-x=\"1\" title=\"t\">x</div>"_s;
    // Resolution is against pageUri. A bare name replaces item.html, ".." climbs to the root, "//"
    // takes the page's https scheme, a query alone replaces "?id=7", and a fragment alone keeps
    // the query.
    QTest::addRow("links resolved by RFC 3986")
        << u"<p><a href=\"other.html\">1</a><a href=\"../up/\">2</a><a href=\"//cdn.test/x\">3</a>"
           u"<a href=\"?q=1\">4</a><a href=\"#s\">5</a><a href=\"http://abs.test/a\">6</a></p>"_s
        << u"<p><a href=\"https://example.com/news/other.html\">1</a><a "
           u"href=\"https://example.com/up/\">2</a>"
           u"<a href=\"https://cdn.test/x\">3</a><a href=\"https://example.com/news/item.html?q=1\">4</a>"
           u"<a href=\"https://example.com/news/item.html?id=7#s\">5</a><a href=\"http://abs.test/a\">6</a></p>"_s;
    // An empty href or src is not resolved to the page address, and an anchor without href gains
    // none.
    QTest::addRow("an empty href stays empty, a missing one stays missing")
        << u"<p><a href=\"\">e</a><a name=n>m</a><img src=\"\"></p>"_s
        << u"<p><a href=\"\">e</a><a name=\"n\">m</a><img src=\"\"></p>"_s;
    // A reference that fails to parse is written back unchanged rather than dropped.
    QTest::addRow("a reference that does not parse is kept")
        << u"<p><a href=\"http://[bad\">b</a></p>"_s << u"<p><a href=\"http://[bad\">b</a></p>"_s;
    // Non-ASCII path characters come out as percent-encoded UTF-8 bytes.
    QTest::addRow("non-ASCII paths come out encoded")
        << u"<p><a href=\"/wiki/Кот\">k</a></p>"_s
        << u"<p><a href=\"https://example.com/wiki/%D0%9A%D0%BE%D1%82\">k</a></p>"_s;
    QTest::addRow("noise removed from the fragment")
        << u"<p>a<script>s()</script><button>b</button></p><nav>n</nav><aside>x</aside>"_s << u"<p>a</p>"_s;
    QTest::addRow("no root, no fragment") << QString() << QString();
    {
        const QString big = letters(u'h', tavrin::articleHtmlCap + 1);
        // The root is the div itself, since it holds all the text, so its fragment is the bare
        // text, cut to articleHtmlCap units.
        QTest::addRow("400,001 units are cut to 400,000")
            << u"<div>"_s + big + u"</div>"_s << big.left(tavrin::articleHtmlCap);
    }
}

void TstArticleExtraction::articleHtml() {
    QFETCH(QString, html);
    QFETCH(QString, fragment);
    Document document = Document::parse(html);
    QCOMPARE(tavrin::extractArticleHtml(document, pageUri), fragment);
}

// A page nested far deeper than any parser would build still extracts without recursion.
void TstArticleExtraction::deepPageBuiltInMemory() {
    constexpr int depth = 100'000;
    Document document = Document::parse(u"<body></body>");
    Node *current = document.body();
    // Each new div gets class c and becomes the parent of the next, so the text ends up under the
    // innermost div only.
    for (int i = 0; i < depth; ++i) {
        Node &child = document.createElement(u"div"_s);
        child.setAttribute(u"class", u"c"_s);
        current->appendChild(child);
        current = &child;
    }
    current->appendChild(document.createText(letters(u'w', 300)));

    // Every div holds all 300 units, so each step of the descent keeps the whole score and the
    // root is the innermost div. Both extracts are then just its text, with no wrapping div.
    QCOMPARE(tavrin::findContentRoot(document), current);
    QCOMPARE(tavrin::extractArticleText(document), letters(u'w', 300));
    QCOMPARE(tavrin::extractArticleHtml(document, pageUri), letters(u'w', 300));
    // Attributes are stripped inside the root only.
    QVERIFY(document.body()->firstChild()->hasAttribute(u"class"));
}

QTEST_GUILESS_MAIN(TstArticleExtraction)
#include "tst_article_extraction.moc"
