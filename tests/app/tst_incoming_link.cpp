// Which links from outside open a page of the application, and which page.

#include "app/links/incoming_link.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Table-driven tests for incomingLinkRoute, which maps a link and the site base to a route, and
// for linkArgument, which picks the link out of command-line arguments.
class TstIncomingLink : public QObject {
    Q_OBJECT

private slots:
    void route_data();
    void route();
    void argument_data();
    void argument();
};

void TstIncomingLink::route_data() {
    QTest::addColumn<QString>("siteBase");
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("route"); // "" when no page

    const QString site = u"https://site.example"_s;
    QTest::addRow("invite of the site")
        << site << u"https://site.example/invite/Ab-9_x"_s << u"/invite/Ab-9_x"_s;
    QTest::addRow("public page of the site")
        << site << u"https://site.example/public/slug12"_s << u"/public/slug12"_s;
    // Surrounding spaces, a trailing slash, the query and the fragment are all dropped, and the
    // route is the path alone.
    QTest::addRow("trailing slash, spaces, query")
        << site << u"  https://site.example/invite/tok/?utm=1#top "_s << u"/invite/tok"_s;
    QTest::addRow("host in capitals") << site << u"https://SITE.example/invite/tok"_s << u"/invite/tok"_s;
    // With a base under a path, the route is relative to that path: /tavrin/public/s1 gives
    // /public/s1, and the same page outside /tavrin matches nothing.
    QTest::addRow("site under a path")
        << u"https://example.org/tavrin"_s << u"https://example.org/tavrin/public/s1"_s << u"/public/s1"_s;
    QTest::addRow("outside the site's path")
        << u"https://example.org/tavrin"_s << u"https://example.org/public/s1"_s << u""_s;
    // The tavrin scheme is accepted in both the authority form and the path form, even when no
    // site base is set.
    QTest::addRow("own scheme") << site << u"tavrin://invite/tok"_s << u"/invite/tok"_s;
    QTest::addRow("own scheme, path form") << site << u"tavrin:/public/slug"_s << u"/public/slug"_s;
    QTest::addRow("own scheme without a site base")
        << QString() << u"tavrin://invite/tok"_s << u"/invite/tok"_s;
    QTest::addRow("another host") << site << u"https://evil.example/invite/tok"_s << u""_s;
    // Host case is ignored, but the host must match whole and not as a suffix: badsite.example is
    // refused for site.example.
    QTest::addRow("host that only ends like the site")
        << site << u"https://badsite.example/invite/tok"_s << u""_s;
    // Scheme, port and user info must all agree with the site base; any difference yields no
    // route.
    QTest::addRow("plain http for an https site") << site << u"http://site.example/invite/tok"_s << u""_s;
    QTest::addRow("another port") << site << u"https://site.example:8443/invite/tok"_s << u""_s;
    QTest::addRow("user in the address") << site << u"https://me@site.example/invite/tok"_s << u""_s;
    QTest::addRow("site link without a site base")
        << QString() << u"https://site.example/invite/tok"_s << u""_s;
    QTest::addRow("another page") << site << u"https://site.example/collection/abc"_s << u""_s;
    QTest::addRow("own scheme, another page") << site << u"tavrin://home"_s << u""_s;
    // A token must be one non-empty segment of limited length; encoded slashes, dot segments and
    // percent-encoded characters outside its set all fail.
    QTest::addRow("empty token") << site << u"https://site.example/invite/"_s << u""_s;
    QTest::addRow("extra segment") << site << u"https://site.example/invite/tok/more"_s << u""_s;
    QTest::addRow("encoded slash") << site << u"https://site.example/invite/a%2Fb"_s << u""_s;
    QTest::addRow("dot segments") << site << u"https://site.example/invite/.."_s << u""_s;
    QTest::addRow("characters no token has") << site << u"https://site.example/invite/a%3Cb%3E"_s << u""_s;
    QTest::addRow("overlong token") << site << u"https://site.example/invite/"_s + QString(200, u'a')
                                    << u""_s;
    // A link of over 3000 characters is refused even in the tavrin scheme.
    QTest::addRow("overlong link") << site << u"tavrin://invite/"_s + QString(3000, u'a') << u""_s;
    QTest::addRow("file link") << site << u"file:///invite/tok"_s << u""_s;
    QTest::addRow("script") << site << u"javascript:alert(1)"_s << u""_s;
    QTest::addRow("not a link") << site << u"invite/tok"_s << u""_s;
    QTest::addRow("empty") << site << u""_s << u""_s;
}

void TstIncomingLink::route() {
    QFETCH(QString, siteBase);
    QFETCH(QString, link);
    QFETCH(QString, route);
    // A missing route is compared as the empty string, matching the table's empty rows.
    QCOMPARE(tavrin::incomingLinkRoute(link, QUrl(siteBase)).value_or(QString()), route);
}

void TstIncomingLink::argument_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("link");
    // These rows show options such as --verbose passed over and the link after them returned; a
    // list holding only the program name gives nothing.
    QTest::addRow("none") << QStringList{u"tavrin"_s} << u""_s;
    QTest::addRow("a link") << QStringList{u"tavrin"_s, u"tavrin://invite/x"_s} << u"tavrin://invite/x"_s;
    QTest::addRow("options are not links")
        << QStringList{u"tavrin"_s, u"--verbose"_s, u"https://a/invite/x"_s} << u"https://a/invite/x"_s;
}

void TstIncomingLink::argument() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, link);
    // An absent result compares as the empty string.
    QCOMPARE(tavrin::linkArgument(arguments).value_or(QString()), link);
}

QTEST_GUILESS_MAIN(TstIncomingLink)
#include "tst_incoming_link.moc"
