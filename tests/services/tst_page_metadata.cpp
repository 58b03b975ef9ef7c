/*
 * Tests pageMetadataFromHtml and pageMetadataMap on fixed HTML with no network. The fields checked
 * are title, description, image and type from meta tags, the favicon from link elements or the
 * favicon service, and the cover image chosen among img elements. The fallback map built from a
 * bare URL is checked as well. metadataOf fixes the page URL and the favicon base, so every
 * relative reference has a known base. wholePage runs one document through everything and also
 * checks the cleaned text, the cleaned HTML and the keys of toMap.
 */
#include "services/page_metadata.h"

#include <QTest>

using namespace Qt::StringLiterals;
using tavrin::PageMetadata;
using tavrin::pageMetadataFromHtml;
using tavrin::pageMetadataMap;

namespace {

const QString faviconBase = u"https://fav.test"_s;
const QUrl pageUri(u"https://example.com/dir/page.html"_s);

PageMetadata metadataOf(const QString &html, const QUrl &uri = pageUri) {
    return pageMetadataFromHtml(html, uri, faviconBase);
}

QString image(const QString &attributes) {
    return u"<img "_s + attributes + u">"_s;
}

} // namespace

class TstPageMetadata : public QObject {
    Q_OBJECT

private slots:
    void metaTags_data();
    void metaTags();
    void favicon_data();
    void favicon();
    void coverImage_data();
    void coverImage();
    void fallbackMap_data();
    void fallbackMap();
    void wholePage();
};

void TstPageMetadata::metaTags_data() {
    QTest::addColumn<QString>("head");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("image");
    QTest::addColumn<QString>("type");

    // An empty head still gives the type website, and every other field stays empty.
    QTest::addRow("nothing declared") << QString() << QString() << QString() << QString() << u"website"_s;
    // Position does not decide between sources: og:title outranks twitter:title and the title
    // element wherever it appears.
    QTest::addRow("og:title after title and twitter:title still wins")
        << u"<title>T</title><meta name=twitter:title content=TW><meta property=og:title content=OG>"_s
        << u"OG"_s << QString() << QString() << u"website"_s;
    QTest::addRow("a second og:title replaces the first")
        << u"<meta property=og:title content=A><meta property=og:title content=B>"_s << u"B"_s << QString()
        << QString() << u"website"_s;
    QTest::addRow("description after og:description changes nothing")
        << u"<meta property=og:description content=OG><meta name=description content=D>"_s << QString()
        << u"OG"_s << QString() << u"website"_s;
    // The empty og:description wipes out D, and the later twitter:description fills the now empty
    // field.
    QTest::addRow("an empty og value clears, a later fill-in fills again")
        << u"<meta name=description content=D><meta property=og:description content=\"\">"
           u"<meta name=twitter:description content=TD>"_s
        << QString() << u"TD"_s << QString() << u"website"_s;
    // The empty description leaves the field open, TD fills it, and the later D2 does not replace
    // it.
    QTest::addRow("first non-empty fill-in wins")
        << u"<meta name=description content=\"\"><meta name=twitter:description content=TD>"
           u"<meta name=description content=D2>"_s
        << QString() << u"TD"_s << QString() << u"website"_s;
    QTest::addRow("twitter:title fills in, the title element comes last")
        << u"<title>T</title><meta name=twitter:title content=TW>"_s << u"TW"_s << QString() << QString()
        << u"website"_s;
    // The &amp; entity is decoded but the whitespace is kept, and the second title element is
    // ignored.
    QTest::addRow("title element as it stands, first one only")
        << u"<title>  T &amp; U  </title><title>second</title>"_s << u"  T & U  "_s << QString() << QString()
        << u"website"_s;
    // OG:TITLE and Description do not match the lower-case keys.
    QTest::addRow("keys are case-sensitive")
        << u"<meta property=OG:TITLE content=X><meta name=Description content=Y>"_s << QString() << QString()
        << QString() << u"website"_s;
    // When both attributes are present the property value is the key, so content P goes to the
    // title.
    QTest::addRow("property wins over name") << u"<meta property=og:title name=description content=P>"_s
                                             << u"P"_s << QString() << QString() << u"website"_s;
    // Even an empty property takes precedence over name, so the description stays unset.
    QTest::addRow("an empty property is a key of its own")
        << u"<meta property=\"\" name=description content=P>"_s << QString() << QString() << QString()
        << u"website"_s;
    QTest::addRow("og:type, and website when it is empty")
        << u"<meta property=og:type content=article>"_s << QString() << QString() << QString()
        << u"article"_s;
    QTest::addRow("empty og:type") << u"<meta property=og:type content=\"\">"_s << QString() << QString()
                                   << QString() << u"website"_s;
    QTest::addRow("og:image wins over twitter:image")
        << u"<meta name=twitter:image content=https://t.test/t.jpg><meta property=og:image content=https://o.test/o.jpg>"_s
        << QString() << QString() << u"https://o.test/o.jpg"_s << u"website"_s;
    // The page's folder is kept: img/o.jpg becomes /dir/img/o.jpg.
    QTest::addRow("a relative og:image is resolved against the page")
        << u"<meta property=og:image content=img/o.jpg>"_s << QString() << QString()
        << u"https://example.com/dir/img/o.jpg"_s << u"website"_s;
    QTest::addRow("a scheme-relative twitter:image gets the page's scheme")
        << u"<meta name=twitter:image content=//cdn.test/t.jpg>"_s << QString() << QString()
        << u"https://cdn.test/t.jpg"_s << u"website"_s;
    QTest::addRow("values are not trimmed") << u"<meta property=og:title content=\" spaced \">"_s
                                            << u" spaced "_s << QString() << QString() << u"website"_s;
}

void TstPageMetadata::metaTags() {
    QFETCH(QString, head);
    QFETCH(QString, title);
    QFETCH(QString, description);
    QFETCH(QString, image);
    QFETCH(QString, type);
    const PageMetadata metadata = metadataOf(u"<html><head>"_s + head + u"</head><body></body></html>"_s);
    QCOMPARE(metadata.title, title);
    QCOMPARE(metadata.description, description);
    QCOMPARE(metadata.image, image);
    QCOMPARE(metadata.type, type);
}

void TstPageMetadata::favicon_data() {
    QTest::addColumn<QString>("head");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("favicon");

    const QString page = pageUri.toString();
    QTest::addRow("absolute href unchanged")
        << u"<link rel=icon href=https://cdn.test/f.ico>"_s << page << u"https://cdn.test/f.ico"_s;
    QTest::addRow("scheme-relative gets the page's scheme")
        << u"<link rel=icon href=//cdn.test/f.ico>"_s << u"http://example.com/a"_s
        << u"http://cdn.test/f.ico"_s;
    QTest::addRow("root-relative gets the origin")
        << u"<link rel=icon href=/f.ico>"_s << page << u"https://example.com/f.ico"_s;
    // Unlike images, icon hrefs resolve from the site root, so img/fav.ico leaves out the page's
    // /dir/.
    QTest::addRow("relative is taken from the site root, not the page's folder")
        << u"<link rel=icon href=img/fav.ico>"_s << page << u"https://example.com/img/fav.ico"_s;
    QTest::addRow("a port other than the default is part of the origin")
        << u"<link rel=icon href=/f.ico>"_s << u"http://example.com:8080/a/b"_s
        << u"http://example.com:8080/f.ico"_s;
    // 443 is the default port for https and is dropped from the origin.
    QTest::addRow("the default port is not")
        << u"<link rel=icon href=/f.ico>"_s << u"https://example.com:443/a"_s
        << u"https://example.com/f.ico"_s;
    // "Shortcut Icon" matches because rel is compared without regard to case and icon is one of
    // its words. The stylesheet link is passed over.
    QTest::addRow("rel matched without regard to case, as a part")
        << u"<link rel=stylesheet href=/s.css><link rel=\"Shortcut Icon\" href=/s.ico>"_s << page
        << u"https://example.com/s.ico"_s;
    QTest::addRow("apple-touch-icon qualifies")
        << u"<link rel=apple-touch-icon href=/a.png>"_s << page << u"https://example.com/a.png"_s;
    // A missing href and an empty href both move on to the next icon link.
    QTest::addRow("an icon link without href is passed over")
        << u"<link rel=icon><link rel=icon href=\"\"><link rel=icon href=/second.ico>"_s << page
        << u"https://example.com/second.ico"_s;
    QTest::addRow("no icon link: the favicon service for the host")
        << u"<link rel=stylesheet href=/s.css>"_s << page
        << u"https://fav.test/s2/favicons?domain=example.com"_s;
}

void TstPageMetadata::favicon() {
    QFETCH(QString, head);
    QFETCH(QString, page);
    QFETCH(QString, favicon);
    QCOMPARE(metadataOf(u"<head>"_s + head + u"</head>"_s, QUrl(page)).favicon, favicon);
}

void TstPageMetadata::coverImage_data() {
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("image");

    // Area decides: 150 x 600 = 90000 beats 300 x 200 = 60000.
    QTest::addRow("larger area wins")
        << image(u"src=/tall.jpg width=150 height=600"_s) + image(u"src=/wide.jpg width=300 height=200"_s)
        << u"https://example.com/tall.jpg"_s;
    // Both areas are 60000, so the earlier image is kept.
    QTest::addRow("equal areas: the first")
        << image(u"src=/a.jpg width=200 height=300"_s) + image(u"src=/b.jpg width=300 height=200"_s)
        << u"https://example.com/a.jpg"_s;
    QTest::addRow("no sizes given: the first eligible image")
        << image(u"src=/a.jpg"_s) + image(u"src=/b.jpg"_s) << u"https://example.com/a.jpg"_s;
    // The class is lower-cased before matching, so SiteLogo is skipped despite its 480000 area.
    QTest::addRow("a class with Logo is skipped (lower-cased test)")
        << image(u"src=/l.jpg class=SiteLogo width=800 height=600"_s) + image(u"src=/b.jpg"_s)
        << u"https://example.com/b.jpg"_s;
    // The first three images are disqualified by text in their src or alt, which leaves /ok.jpg.
    QTest::addRow("the pattern is searched in src and alt too")
        << image(u"src=/img/avatar-1.jpg"_s) + image(u"src=/x.jpg alt=\"5 stars\""_s) +
               image(u"src=/ad_top.jpg"_s) + image(u"src=/ok.jpg"_s)
        << u"https://example.com/ok.jpg"_s;
    // A width of 80 is enough on its own to skip the image.
    QTest::addRow("width 80 is skipped even without a height")
        << image(u"src=/small.jpg width=80"_s) + image(u"src=/b.jpg"_s) << u"https://example.com/b.jpg"_s;
    // 400 x 149 is rejected for its 149 side, although its area of 59600 is larger than 150 x 150
    // = 22500.
    QTest::addRow("149 is too small, 150 passes")
        << image(u"src=/a.jpg width=400 height=149"_s) + image(u"src=/b.jpg width=150 height=150"_s)
        << u"https://example.com/b.jpg"_s;
    // 100px is not an integer, so the image counts as unsized and, being the only one, is chosen.
    QTest::addRow("a size that is no plain integer counts as not given")
        << image(u"src=/a.jpg width=100px height=50px"_s) << u"https://example.com/a.jpg"_s;
    // Read leniently, these sizes would be small (the first image skipped for the second) or
    // huge (the first image winning over a 300 x 300 one); not given, they make neither happen.
    for (const QString &side : {u" 100"_s, u"+100"_s, u"100 "_s, u"0x64"_s})
        QTest::addRow("size \"%s\" counts as not given", qPrintable(side))
            << image(u"src=/first.jpg width=\""_s + side + u"\" height=\""_s + side + u'"') +
                   image(u"src=/second.jpg"_s)
            << u"https://example.com/first.jpg"_s;
    // 3000000000 is beyond a signed 32-bit int and the 20-digit value is beyond 64 bits. Treated
    // as unsized, the first image loses to the sized 300 x 300 one.
    for (const QString &side : {u"3000000000"_s, u"99999999999999999999"_s})
        QTest::addRow("size %s counts as not given", qPrintable(side))
            << image(u"src=/first.jpg width="_s + side + u" height="_s + side) +
                   image(u"src=/second.jpg width=300 height=300"_s)
            << u"https://example.com/second.jpg"_s;
    // rel/c.jpg resolves against the page's folder to /dir/rel/c.jpg, unlike icon hrefs.
    QTest::addRow("missing, empty and data: sources are skipped")
        << image(u"alt=x"_s) + image(u"src=\"\""_s) + image(u"src=\"data:image/png;base64,AAAA\""_s) +
               image(u"src=rel/c.jpg"_s)
        << u"https://example.com/dir/rel/c.jpg"_s;
    QTest::addRow("absolute src stays")
        << image(u"src=https://img.test/p.jpg"_s) << u"https://img.test/p.jpg"_s;
    // /icon.png is the only image and is not eligible, so the image stays empty.
    QTest::addRow("no eligible image") << image(u"src=/icon.png"_s) << QString();
    // With 250 characters of text the article becomes the content root, and the 1000 x 1000 image
    // outside it loses to the unsized one inside.
    QTest::addRow("only images inside the content root count")
        << image(u"src=/outside.jpg width=1000 height=1000"_s) + u"<article>"_s + QString(250, u'a') +
               image(u"src=/inside.jpg"_s) + u"</article>"_s
        << u"https://example.com/inside.jpg"_s;
    // The nav's 300 characters make it the root before nav is removed as noise, so its image is
    // still found.
    QTest::addRow("the root is found before noise removal")
        << u"<nav>"_s + QString(300, u'n') + image(u"src=/in-nav.jpg"_s) + u"</nav>"_s
        << u"https://example.com/in-nav.jpg"_s;
}

void TstPageMetadata::coverImage() {
    QFETCH(QString, body);
    QFETCH(QString, image);
    QCOMPARE(metadataOf(u"<body>"_s + body + u"</body>"_s).image, image);
}

void TstPageMetadata::fallbackMap_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("favicon");

    QTest::addRow("web address") << u"https://www.example.com/a?b=1"_s
                                 << u"https://fav.test/s2/favicons?domain=www.example.com"_s;
    // A file URL has no host, so the domain is empty, but the favicon URL is still built.
    QTest::addRow("no host gives an empty domain")
        << u"file:///tmp/a.html"_s << u"https://fav.test/s2/favicons?domain="_s;
    QTest::addRow("empty text is an empty reference")
        << QString() << u"https://fav.test/s2/favicons?domain="_s;
    // Parse failures, including a port out of range in the next row, leave the favicon empty.
    QTest::addRow("text that does not parse: no favicon") << u"http://exa mple.com/"_s << QString();
    QTest::addRow("bad port: no favicon") << u"http://example.com:99999999/"_s << QString();
}

void TstPageMetadata::fallbackMap() {
    QFETCH(QString, url);
    QFETCH(QString, favicon);
    // Every field of the fallback is empty except type and favicon.
    PageMetadata expected;
    expected.type = u"website"_s;
    expected.favicon = favicon;
    QCOMPARE(pageMetadataMap(url, faviconBase), expected);
}

void TstPageMetadata::wholePage() {
    // The quoted <p> inside the script must not turn into text. The article's paragraph runs past
    // two hundred characters, which makes the article the root, while the header and footer lie
    // outside it.
    const QString html = uR"(<!DOCTYPE html><html><head>
<title>Page</title><meta name=description content="About it"><link rel=icon href=/f.ico>
<script>var x = "<p>not text</p>";</script></head>
<body><header><h1>Site</h1></header>
<article class=post><h2 class=t>Heading</h2><p style="color:red">First paragraph, long enough to make the article the root of the page: it goes on for a while and then a while more, and then some more again, well past two hundred characters of trimmed text in total.</p>
<img src="pic.jpg" srcset="pic2.jpg 2x" class=photo><ul><li><a href="/x" class=l>Item</a></li></ul></article>
<footer>c</footer></body></html>)"_s;
    const PageMetadata metadata = metadataOf(html);

    QCOMPARE(metadata.title, u"Page"_s);
    QCOMPARE(metadata.description, u"About it"_s);
    QCOMPARE(metadata.image, u"https://example.com/dir/pic.jpg"_s);
    QCOMPARE(metadata.favicon, u"https://example.com/f.ico"_s);
    QCOMPARE(metadata.type, u"website"_s);
    // fullText writes the h2 as a ## line, separates blocks with blank lines and gives list items
    // a bullet.
    QVERIFY(metadata.fullText.startsWith(u"## Heading\n\nFirst paragraph, long enough"));
    QVERIFY(metadata.fullText.endsWith(u"text in total.\n\n• Item"));
    // fullHtml drops the h2 class, the p style, the link class and the img srcset, but keeps the
    // img class. It also resolves src and href against the page.
    QVERIFY(metadata.fullHtml.startsWith(u"<h2>Heading</h2><p>First paragraph"));
    QVERIFY(metadata.fullHtml.endsWith(u"<img src=\"https://example.com/dir/pic.jpg\" class=\"photo\">"
                                       u"<ul><li><a href=\"https://example.com/x\">Item</a></li></ul>"));

    const QMap<QString, QString> map = metadata.toMap();
    // QMap returns its keys sorted, and all seven fields appear.
    QCOMPARE(map.keys(), (QStringList{u"description"_s, u"favicon"_s, u"fullHtml"_s, u"fullText"_s,
                                      u"image"_s, u"title"_s, u"type"_s}));
    QCOMPARE(map.value(u"fullText"_s), metadata.fullText);
}

QTEST_GUILESS_MAIN(TstPageMetadata)
#include "tst_page_metadata.moc"
