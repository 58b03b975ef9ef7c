// The archived HTML reduced for the rich-text view: what is dropped, what is kept and how
// addresses and pictures come out, and which tapped links may leave the application.

#include "content/core/html_reduction.h"

#include <QTest>

using namespace Qt::StringLiterals;
using tavrin::HtmlReductionOptions;

// Qt Test case class: Qt runs each private slot as a test, and a slot ending in _data supplies the
// rows for the slot of the same name without the suffix.
class TstHtmlReduction : public QObject {
    Q_OBJECT

private slots:
    void reduces_data();
    void reduces();
    void deepNestingStaysBounded();
    void linkTaps_data();
    void linkTaps();
};

// Rows pair input HTML with the exact output expected. reduces() compares whole strings, so any
// change in attribute order, quoting or whitespace in reduceArticleHtml fails these rows. Output
// attributes are always double-quoted: colspan=2 comes back as colspan="2".
void TstHtmlReduction::reduces_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("expected");

    // Dropped with everything inside.
    QTest::addRow("script") << u"<p>a</p><script>alert(1)</script><p>b</p>"_s << u"<p>a</p><p>b</p>"_s;
    // The CSS text goes with the tag, so rules never reach the view as visible text.
    QTest::addRow("style element") << u"<style>p{color:red}</style><p>a</p>"_s << u"<p>a</p>"_s;
    // The iframe's fallback text is dropped too: dropped elements lose their content, unlike
    // unknown ones, which are only unwrapped.
    QTest::addRow("iframe") << u"<p>a<iframe src=\"https://x.test/\">fallback</iframe></p>"_s
                            << u"<p>a</p>"_s;
    QTest::addRow("form and controls")
        << u"<form action=/x><input name=q><button>Go</button><textarea>t</textarea><select><option>o</select></form><p>k</p>"_s
        << u"<p>k</p>"_s;
    QTest::addRow("object, embed, svg, video")
        << u"<object data=x.swf><embed src=y></object><svg><text>s</text></svg><video src=v.mp4>no</video><p>k</p>"_s
        << u"<p>k</p>"_s;
    QTest::addRow("stylesheet link and meta")
        << u"<link rel=stylesheet href=https://x.test/s.css><meta http-equiv=refresh content=0><p>k</p>"_s
        << u"<p>k</p>"_s;
    // The expected value is an empty QString, so input made only of dropped elements reduces to
    // nothing, not to an empty paragraph. The img inside noscript goes even though img is kept
    // elsewhere.
    QTest::addRow("noscript and template")
        << u"<noscript><img src=https://t.test/p.gif></noscript><template><p>t</p></template>"_s << QString();
    // Only the children of body are written, without the html and body wrappers themselves.
    QTest::addRow("whole page: head dropped, body kept")
        << u"<!DOCTYPE html><html><head><title>T</title><style>p{}</style></head><body><p>a</p></body></html>"_s
        << u"<p>a</p>"_s;
    QTest::addRow("comments") << u"<p>a<!-- secret -->b</p>"_s << u"<p>ab</p>"_s;
    // Attributes: only what the drawing needs.
    QTest::addRow("style, class, id, handlers dropped")
        << u"<p style=\"color:white;background:url(https://x.test/b.png)\" class=c id=i onclick=\"x()\" onmouseover=y>t</p>"_s
        << u"<p>t</p>"_s;
    // The writer sets its own border, cellspacing and cellpadding on every table and adds a tbody.
    // The source's background and bgcolor go, colspan stays and the cell width is dropped.
    QTest::addRow("table background dropped, table framed")
        << u"<table background=https://x.test/b.png bgcolor=red><tr><td colspan=2 width=9>a</td></tr></table>"_s
        << u"<table border=\"1\" cellspacing=\"0\" cellpadding=\"4\"><tbody><tr><td colspan=\"2\">a</td></tr></tbody></table>"_s;
    // Kept.
    QTest::addRow("blocks and inline emphasis")
        << u"<h2>H</h2><p>a <b>b</b> <em>c</em> <code>d</code></p><ul><li>1</li></ul><blockquote>q</blockquote><pre> x\n y</pre>"_s
        << u"<h2>H</h2><p>a <b>b</b> <em>c</em> <code>d</code></p><ul><li>1</li></ul><blockquote>q</blockquote><pre> x\n y</pre>"_s;
    // Unknown wrappers are unwrapped: their text survives while the tags and attributes go.
    QTest::addRow("unknown containers unwrapped")
        << u"<span class=x><font color=red>t</font></span>"_s << u"t"_s;
    QTest::addRow("html5 blocks become div")
        << u"<section><figure><figcaption>c</figcaption></figure></section>"_s
        << u"<div><div><div>c</div></div></div>"_s;
    // Entities decoded on reading are escaped again on writing, so &lt;b&gt; stays text and never
    // becomes a tag.
    QTest::addRow("text escaped") << u"<p>a &amp; &lt;b&gt;</p>"_s << u"<p>a &amp; &lt;b&gt;</p>"_s;
    QTest::addRow("link kept and resolved") << u"<a href=\"/path?a=1&amp;b=2\" target=_blank rel=x>l</a>"_s
                                            << u"<a href=\"https://example.com/path?a=1&amp;b=2\">l</a>"_s;
    // The reducer does not filter link schemes. isOpenableLink, checked in linkTaps, refuses this
    // address when it is tapped.
    QTest::addRow("javascript link kept for the tap filter")
        << u"<a href=\"javascript:alert(1)\">l</a>"_s << u"<a href=\"javascript:alert(1)\">l</a>"_s;
    // A raw double quote would end the double-quoted attribute on output. URL resolution
    // percent-encodes it as %22.
    QTest::addRow("quote in href escaped")
        << u"<a href='https://x.test/\"a'>l</a>"_s << u"<a href=\"https://x.test/%22a\">l</a>"_s;
    // An anchor without href is still written, as a bare <a> with its name attribute dropped.
    QTest::addRow("anchor without href") << u"<a name=x>l</a>"_s << u"<a>l</a>"_s;
    // Pictures: only from the web, resolved, sized down to the column.
    QTest::addRow("image kept, resolved, scaled down")
        << u"<img src=\"/i.jpg\" alt=\"A\" width=1440 height=960 srcset=\"x 2x\" loading=lazy>"_s
        << u"<img src=\"https://example.com/i.jpg\" alt=\"A\" width=\"720\" height=\"480\">"_s;
    // "100px" is read as its number 100, which is within 720, so both sizes stay as given.
    QTest::addRow("small image keeps its size")
        << u"<img src=https://x.test/i.png width=\"100px\" height=50>"_s
        << u"<img src=\"https://x.test/i.png\" width=\"100\" height=\"50\">"_s;
    // Without a size the view fits the picture once loaded: an icon keeps its own size.
    QTest::addRow("image without size gets none")
        << u"<img src=https://x.test/i.png>"_s << u"<img src=\"https://x.test/i.png\">"_s;
    // A percentage cannot be scaled against 720, so both width and height are dropped, not only
    // the width.
    QTest::addRow("percentage width gets none")
        << u"<img src=https://x.test/i.png width=50% height=40>"_s << u"<img src=\"https://x.test/i.png\">"_s;
    // Only web addresses are kept for pictures. The file:, data: and qrc: rows are removed
    // entirely, and the text on either side joins as "ab".
    QTest::addRow("file image dropped") << u"<p>a<img src=\"file:///etc/passwd\">b</p>"_s << u"<p>ab</p>"_s;
    QTest::addRow("data image dropped") << u"<img src=\"data:image/png;base64,AAAA\">"_s << QString();
    QTest::addRow("qrc image dropped") << u"<img src=\"qrc:/qt/qml/x.png\">"_s << QString();
    QTest::addRow("image without src dropped") << u"<img alt=x>"_s << QString();
    // picture and its source go. The inner img is kept alone with its width 10, and no height is
    // invented.
    QTest::addRow("picture keeps its img")
        << u"<picture><source srcset=a.webp><img src=https://x.test/a.jpg width=10></picture>"_s
        << u"<img src=\"https://x.test/a.jpg\" width=\"10\">"_s;
}

// Every row shares these options, and the expected addresses and sizes above assume exactly this
// base and the width of 720.
void TstHtmlReduction::reduces() {
    QFETCH(QString, html);
    QFETCH(QString, expected);
    HtmlReductionOptions options;
    options.baseUrl = QUrl(u"https://example.com/articles/1"_s);
    options.maxImageWidth = 720;
    QCOMPARE(tavrin::reduceArticleHtml(html, options), expected);
}

void TstHtmlReduction::deepNestingStaysBounded() {
    // Deeper than any parse keeps: the writer walks without recursion and closes every tag.
    QString html;
    // Nothing is closed in the input, so any balance in the output has to come from the writer
    // closing each tag it opened.
    for (int i = 0; i < 20000; ++i) {
        html += u"<div><b>"_s;
    }
    html += u"x"_s;
    const QString reduced = tavrin::reduceArticleHtml(html);
    QVERIFY(reduced.contains(u'x'));
    // Only counts are compared: output that cuts the nesting at some depth still passes, as long
    // as every tag it opened is closed.
    QCOMPARE(reduced.count(u"<div>"_s), reduced.count(u"</div>"_s));
    QCOMPARE(reduced.count(u"<b>"_s), reduced.count(u"</b>"_s));
}

// Rows listing which tapped links may be handed out of the application. Only the http, https and
// mailto rows expect true.
void TstHtmlReduction::linkTaps_data() {
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("openable");

    QTest::addRow("https") << u"https://example.com/a"_s << true;
    QTest::addRow("http") << u"http://example.com/"_s << true;
    QTest::addRow("mailto") << u"mailto:a@example.com"_s << true;
    // The scheme is matched regardless of case.
    QTest::addRow("upper-case scheme") << u"HTTPS://example.com/"_s << true;
    QTest::addRow("javascript") << u"javascript:alert(1)"_s << false;
    QTest::addRow("file") << u"file:///etc/passwd"_s << false;
    // A scheme outside the accepted ones is refused, so a handler registered on the system is
    // never reached from article text.
    QTest::addRow("custom handler") << u"steam://run/1"_s << false;
    QTest::addRow("data") << u"data:text/html,<script>1</script>"_s << false;
    // An accepted scheme is not enough: an http address with an empty host is refused.
    QTest::addRow("http without host") << u"http:///x"_s << false;
    // isOpenableLink takes the address alone, with no base, so a relative path has no scheme and
    // is refused.
    QTest::addRow("relative") << u"/path"_s << false;
    QTest::addRow("empty") << QString() << false;
}

void TstHtmlReduction::linkTaps() {
    QFETCH(QString, link);
    QFETCH(bool, openable);
    QCOMPARE(tavrin::isOpenableLink(link), openable);
}

// QTEST_GUILESS_MAIN builds no GUI application, so these tests need no display.
QTEST_GUILESS_MAIN(TstHtmlReduction)
#include "tst_html_reduction.moc"
