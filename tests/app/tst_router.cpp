// Locations, the sign-in redirect, the route table and the page stack.

#include "app/router/auth_redirect.h"
#include "app/router/location.h"
#include "app/router/route_table.h"
#include "app/router/router.h"

#include <QSignalSpy>
#include <QTest>

using namespace tavrin;

class TstRouter : public QObject {
    Q_OBJECT

private slots:
    void redirect_data();
    void redirect();
    void sanitizeNext_data();
    void sanitizeNext();
    void encodeComponent_data();
    void encodeComponent();
    void tabIndex_data();
    void tabIndex();
    void routes_data();
    void routes();
    void stackFollowsGoPushPop();
    void signInReturnsToTheEncodedLocation();
};

// The expected column is empty where authRedirect returns no redirect, because redirect() turns
// nullopt into an empty string. Worked case for the unicode row: each Cyrillic letter becomes its
// two UTF-8 bytes percent-encoded, the space becomes %20, and '?' and '=' of the query become %3F
// and %3D inside next.
void TstRouter::redirect_data() {
    QTest::addColumn<QString>("location");
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<QString>("expected"); // empty: no redirect

    // A signed-out user is sent to the sign-in page with the whole location, path and query
    // together, encoded into next.
    QTest::addRow("signed out, whole location in next")
        << "/collection/abc?x=1" << false << "/login?next=%2Fcollection%2Fabc%3Fx%3D1";
    QTest::addRow("signed out at start") << "/" << false << "/login?next=%2F";
    QTest::addRow("signed out, unicode and spaces")
        << "/search?q=кот пёс" << false
        << "/login?next=%2Fsearch%3Fq%3D%D0%BA%D0%BE%D1%82%20%D0%BF%D1%91%D1%81";
    // These signed-out rows stay put: the sign-in page, registration, /public/<slug> and
    // /invite/<token>.
    QTest::addRow("signed out on the sign-in page") << "/login?next=%2Fhome" << false << "";
    QTest::addRow("signed out on registration") << "/register" << false << "";
    QTest::addRow("signed out, public page open") << "/public/my-slug" << false << "";
    QTest::addRow("signed out, invite page open") << "/invite/tok123" << false << "";
    // The open prefixes count only as whole path segments. So /publicity and a bare /public with
    // no slug still redirect.
    QTest::addRow("publicity is not an open page") << "/publicity" << false << "/login?next=%2Fpublicity";
    QTest::addRow("bare /public is not open") << "/public" << false << "/login?next=%2Fpublic";
    // A signed-in user on the sign-in page is sent to the decoded next, query included.
    QTest::addRow("signed in, next followed") << "/login?next=%2Fstats" << true << "/stats";
    QTest::addRow("signed in, next with a query")
        << "/login?next=%2Fcollection%2Fabc%3Fx%3D1" << true << "/collection/abc?x=1";
    // A next that is not a plain single-slash local path is dropped, and the user lands on /home.
    // This covers a double slash, an absolute URL and a slash followed by a backslash.
    QTest::addRow("signed in, next //evil dropped") << "/login?next=%2F%2Fevil" << true << "/home";
    QTest::addRow("signed in, absolute URL dropped")
        << "/login?next=https%3A%2F%2Fevil.example%2F" << true << "/home";
    QTest::addRow("signed in, backslash host dropped") << "/login?next=%2F%5Cevil.example" << true << "/home";
    QTest::addRow("signed in, register without next") << "/register" << true << "/home";
    QTest::addRow("signed in, root") << "/" << true << "/home";
    QTest::addRow("signed in, ordinary page") << "/stats" << true << "";
    QTest::addRow("signed in, public page stays") << "/public/x" << true << "";
    // A next of "/" is kept as "/" and not turned into /home. Only the bare root location itself
    // redirects to /home.
    QTest::addRow("signed in, next=/ then root") << "/login?next=%2F" << true << "/";
}

void TstRouter::redirect() {
    QFETCH(QString, location);
    QFETCH(bool, signedIn);
    QFETCH(QString, expected);
    QCOMPARE(authRedirect(location, signedIn).value_or(QString()), expected);
}

// Both columns are optional so that a missing next and an empty next can be told apart. Both yield
// nullopt, as does any value not starting with exactly one slash.
void TstRouter::sanitizeNext_data() {
    QTest::addColumn<std::optional<QString>>("next");
    QTest::addColumn<std::optional<QString>>("expected");
    const std::optional<QString> none;
    QTest::addRow("none") << none << none;
    QTest::addRow("empty") << std::optional<QString>(QString()) << none;
    QTest::addRow("root") << std::optional<QString>(QStringLiteral("/"))
                          << std::optional<QString>(QStringLiteral("/"));
    QTest::addRow("path with query") << std::optional<QString>(QStringLiteral("/collection/a?b=1"))
                                     << std::optional<QString>(QStringLiteral("/collection/a?b=1"));
    QTest::addRow("two slashes") << std::optional<QString>(QStringLiteral("//evil.example")) << none;
    QTest::addRow("slash backslash") << std::optional<QString>(QStringLiteral("/\\evil.example")) << none;
    QTest::addRow("no leading slash") << std::optional<QString>(QStringLiteral("home")) << none;
    QTest::addRow("absolute URL") << std::optional<QString>(QStringLiteral("https://evil.example/")) << none;
}

void TstRouter::sanitizeNext() {
    QFETCH(std::optional<QString>, next);
    QFETCH(std::optional<QString>, expected);
    QCOMPARE(sanitizeNextPath(next), expected);
}

// The kept row is the set JavaScript's encodeURIComponent leaves as is. The reserved row shows
// every other ASCII sign becoming uppercase %XX.
void TstRouter::encodeComponent_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("encoded");
    QTest::addRow("kept") << "AZaz09-_.!~*'()"
                          << "AZaz09-_.!~*'()";
    QTest::addRow("reserved") << "/?&=#+:@ ,"
                              << "%2F%3F%26%3D%23%2B%3A%40%20%2C";
    QTest::addRow("cyrillic") << "ёж"
                              << "%D1%91%D0%B6";
    // The emoji is a surrogate pair in QString but must come out as the four UTF-8 bytes of one
    // code point, not as two separately encoded halves.
    QTest::addRow("astral") << "😀"
                            << "%F0%9F%98%80";
}

// Each row is checked both ways, so decoding the encoded text must give back the original exactly.
void TstRouter::encodeComponent() {
    QFETCH(QString, text);
    QFETCH(QString, encoded);
    QCOMPARE(encodeUriComponent(text), encoded);
    QCOMPARE(decodeUriComponent(encoded), text);
}

// Tab indexes run 0 to 4. A collection shares tab 0 with the collections menu, while a card and
// the trash both fall under tab 1 with home.
void TstRouter::tabIndex_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("tab");
    QTest::addRow("menu") << "/collections" << 0;
    QTest::addRow("a collection") << "/collection/abc" << 0;
    QTest::addRow("home") << "/home" << 1;
    QTest::addRow("card") << "/bookmark/x" << 1;
    QTest::addRow("favourites") << "/favorites" << 2;
    QTest::addRow("search") << "/search" << 3;
    QTest::addRow("settings child") << "/settings/auto-tags" << 4;
    QTest::addRow("trash") << "/trash" << 1;
}

void TstRouter::tabIndex() {
    QFETCH(QString, path);
    QFETCH(int, tab);
    QCOMPARE(shellTabIndex(path), tab);
}

// Parameters come back decoded ("my%20list" gives slug "my list"). A trailing slash still matches
// ("/trash/"). The section column names which card list a shared cardList screen shows.
void TstRouter::routes_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("screen");
    QTest::addColumn<bool>("inShell");
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<QString>("section");
    const QVariantMap none;
    QTest::addRow("login") << "/login"
                           << "login" << false << none << "all";
    QTest::addRow("public slug") << "/public/my%20list"
                                 << "publicCollection" << false
                                 << QVariantMap{{QStringLiteral("slug"), QStringLiteral("my list")}} << "all";
    QTest::addRow("home") << "/home"
                          << "cardList" << true << none << "all";
    QTest::addRow("favourites") << "/favorites"
                                << "cardList" << true << none << "favorites";
    QTest::addRow("links") << "/links"
                           << "cardList" << true << none << "links";
    QTest::addRow("notes") << "/notes"
                           << "cardList" << true << none << "notes";
    QTest::addRow("unsorted") << "/unsorted"
                              << "cardList" << true << none << "unsorted";
    QTest::addRow("collection") << "/collection/c-1"
                                << "collection" << true
                                << QVariantMap{{QStringLiteral("id"), QStringLiteral("c-1")}} << "all";
    QTest::addRow("card") << "/bookmark/b-2"
                          << "card" << true << QVariantMap{{QStringLiteral("id"), QStringLiteral("b-2")}}
                          << "all";
    QTest::addRow("reader") << "/bookmark/b-2/reader"
                            << "reader" << true << QVariantMap{{QStringLiteral("id"), QStringLiteral("b-2")}}
                            << "all";
    QTest::addRow("snake") << "/games/snake"
                           << "snake" << true << none << "all";
    QTest::addRow("auto tags") << "/settings/auto-tags"
                               << "autoTagRules" << true << none << "all";
    QTest::addRow("trailing slash") << "/trash/"
                                    << "trash" << true << none << "all";
}

// QVERIFY on the match comes first because the comparisons after it dereference the result.
void TstRouter::routes() {
    QFETCH(QString, path);
    QFETCH(QString, screen);
    QFETCH(bool, inShell);
    QFETCH(QVariantMap, parameters);
    QFETCH(QString, section);
    const auto match = matchRoute(path);
    QVERIFY(match);
    QCOMPARE(screenName(match->route->screen), screen);
    QCOMPARE(match->route->inShell, inShell);
    QCOMPARE(match->parameters, parameters);
    QCOMPARE(sectionName(match->route->section), section);
}

// signedIn is captured by reference, so changing it later changes what the router sees on its next
// navigation without building a new Router.
void TstRouter::stackFollowsGoPushPop() {
    bool signedIn = true;
    Router router([&signedIn] { return signedIn; });
    QSignalSpy navigated(&router, &Router::navigated);

    // An empty location resolves to /home for a signed-in user.
    router.go(QString());
    QCOMPARE(router.location(), QStringLiteral("/home"));
    router.push(QStringLiteral("/bookmark/abc"));
    // Push puts the card on top of home, so the depth is 2 and the id comes from the /bookmark/:id
    // route.
    QCOMPARE(router.depth(), 2);
    QCOMPARE(router.screen(), QStringLiteral("card"));
    QCOMPARE(router.parameters().value(QStringLiteral("id")).toString(), QStringLiteral("abc"));
    QVERIFY(router.canPop());
    router.pop();
    QCOMPARE(router.location(), QStringLiteral("/home"));
    router.pop(); // the last page stays
    QCOMPARE(router.depth(), 1);

    // An unmatched path still gets a page, the notFound screen, rather than leaving the stack
    // unchanged.
    router.go(QStringLiteral("/no/such/page"));
    QCOMPARE(router.screen(), QStringLiteral("notFound"));

    signedIn = false;
    router.push(QStringLiteral("/stats")); // signed out meanwhile: the sign-in page replaces all
    QCOMPARE(router.location(), QStringLiteral("/login?next=%2Fstats"));
    QCOMPARE(router.depth(), 1);
    QVERIFY(!router.inShell());
    // The push was turned into a Go, and the last navigated signal reports Change::Go rather than
    // a push.
    QCOMPARE(navigated.last().at(0).value<Router::Change>(), Router::Change::Go);
}

// This goes round trip through the sign-in redirect: the location is encoded into next, read back
// decoded, and followed once signed in.
void TstRouter::signInReturnsToTheEncodedLocation() {
    bool signedIn = false;
    Router router([&signedIn] { return signedIn; });
    router.go(QStringLiteral("/bookmark/card-7"));
    QCOMPARE(router.location(), QStringLiteral("/login?next=%2Fbookmark%2Fcard-7"));
    QCOMPARE(router.queryParameter(QStringLiteral("next")), QStringLiteral("/bookmark/card-7"));
    signedIn = true;
    router.go(router.location()); // the sign-in page itself sends a signed-in user on
    QCOMPARE(router.location(), QStringLiteral("/bookmark/card-7"));
}

QTEST_GUILESS_MAIN(TstRouter)
#include "tst_router.moc"
