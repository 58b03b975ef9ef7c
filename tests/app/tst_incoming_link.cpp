// Which links from outside open a page of the application, and which page.

#include "app/links/incoming_link.h"

#include <QTest>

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

    const QString site = QStringLiteral("https://site.example");
    QTest::addRow("invite of the site") << site << "https://site.example/invite/Ab-9_x" << "/invite/Ab-9_x";
    QTest::addRow("public page of the site") << site << "https://site.example/public/slug12" << "/public/slug12";
    QTest::addRow("trailing slash, spaces, query")
        << site << "  https://site.example/invite/tok/?utm=1#top " << "/invite/tok";
    QTest::addRow("host in capitals") << site << "https://SITE.example/invite/tok" << "/invite/tok";
    QTest::addRow("site under a path") << "https://example.org/tavrin" << "https://example.org/tavrin/public/s1"
                                       << "/public/s1";
    QTest::addRow("outside the site's path") << "https://example.org/tavrin" << "https://example.org/public/s1"
                                             << "";
    QTest::addRow("own scheme") << site << "tavrin://invite/tok" << "/invite/tok";
    QTest::addRow("own scheme, path form") << site << "tavrin:/public/slug" << "/public/slug";
    QTest::addRow("own scheme without a site base") << QString() << "tavrin://invite/tok" << "/invite/tok";
    QTest::addRow("another host") << site << "https://evil.example/invite/tok" << "";
    QTest::addRow("host that only ends like the site") << site << "https://badsite.example/invite/tok" << "";
    QTest::addRow("plain http for an https site") << site << "http://site.example/invite/tok" << "";
    QTest::addRow("another port") << site << "https://site.example:8443/invite/tok" << "";
    QTest::addRow("user in the address") << site << "https://me@site.example/invite/tok" << "";
    QTest::addRow("site link without a site base") << QString() << "https://site.example/invite/tok" << "";
    QTest::addRow("another page") << site << "https://site.example/collection/abc" << "";
    QTest::addRow("own scheme, another page") << site << "tavrin://home" << "";
    QTest::addRow("empty token") << site << "https://site.example/invite/" << "";
    QTest::addRow("extra segment") << site << "https://site.example/invite/tok/more" << "";
    QTest::addRow("encoded slash") << site << "https://site.example/invite/a%2Fb" << "";
    QTest::addRow("dot segments") << site << "https://site.example/invite/.." << "";
    QTest::addRow("characters no token has") << site << "https://site.example/invite/a%3Cb%3E" << "";
    QTest::addRow("overlong token") << site << "https://site.example/invite/" + QString(200, u'a') << "";
    QTest::addRow("overlong link") << site << "tavrin://invite/" + QString(3000, u'a') << "";
    QTest::addRow("file link") << site << "file:///invite/tok" << "";
    QTest::addRow("script") << site << "javascript:alert(1)" << "";
    QTest::addRow("not a link") << site << "invite/tok" << "";
    QTest::addRow("empty") << site << "" << "";
}

void TstIncomingLink::route() {
    QFETCH(QString, siteBase);
    QFETCH(QString, link);
    QFETCH(QString, route);
    QCOMPARE(tavrin::incomingLinkRoute(link, QUrl(siteBase)).value_or(QString()), route);
}

void TstIncomingLink::argument_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("link");
    QTest::addRow("none") << QStringList{"tavrin"} << "";
    QTest::addRow("a link") << QStringList{"tavrin", "tavrin://invite/x"} << "tavrin://invite/x";
    QTest::addRow("options are not links") << QStringList{"tavrin", "--verbose", "https://a/invite/x"}
                                           << "https://a/invite/x";
}

void TstIncomingLink::argument() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, link);
    QCOMPARE(tavrin::linkArgument(arguments).value_or(QString()), link);
}

QTEST_GUILESS_MAIN(TstIncomingLink)
#include "tst_incoming_link.moc"
