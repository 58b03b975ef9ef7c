/*
 * Runs PageFetcher against a loopback HTTP server scripted in initTestCase. Each kind of response
 * must give either parsed page metadata or exactly the fallback map from pageMetadataMap. The
 * fetch helper builds a short-lived fetcher and drives its coroutine with runToEnd, treating any
 * thrown error as fatal, so every failure path has to end in the fallback and not in an exception.
 * Rows cover status codes, charsets, content types, the body cap, deadlines, refused schemes,
 * request headers and redirect chains. The rule in pageRedirectTarget is tested directly, and some
 * tests add routes of their own to the shared server.
 */
#include "services/page_fetcher.h"
#include "support/loopback_http_server.h"
#include "support/run_to_end.h"

#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using tavrin::PageFetcher;
using tavrin::PageFetcherOptions;
using tavrin::PageMetadata;
using tavrin::test::LoopbackHttpServer;
using tavrin::test::runToEnd;
using tavrin::test::ScriptedResponse;

namespace {

// The favicon base given to every fetcher. Fallback rows expect it followed by
// /s2/favicons?domain= and the host.
const QString faviconBase = u"https://fav.test"_s;

// Generous for loopback answers on a loaded machine; the slow-server rows pass a short one.
PageFetcherOptions testOptions(std::chrono::milliseconds deadline) {
    PageFetcherOptions options;
    options.faviconServiceBase = faviconBase;
    options.totalDeadline = deadline;
    // The body cap is 1 MiB, while the /image and /huge routes stream far more than that.
    options.maxBodyBytes = 1024 * 1024;
    return options;
}

const QByteArray privet1251 = QByteArray::fromHex("cff0e8e2e5f2"); // "Привет"

QByteArray pageWithTitle(const QByteArray &title) {
    return "<html><head><title>" + title + "</title></head><body><p>text</p></body></html>";
}

ScriptedResponse withContentType(QByteArray body, QByteArray contentType) {
    return ScriptedResponse::page(std::move(body), std::move(contentType));
}

// The fetcher is gone before the fetch finishes: the running coroutine must not depend on it.
PageMetadata fetch(const QString &url, QNetworkAccessManager *network = nullptr,
                   std::chrono::milliseconds deadline = 10s) {
    // The lambda is called at once and returns the task. The fetcher is destroyed as the lambda
    // returns, before runToEnd starts driving the task.
    QCoro::Task<PageMetadata> task = [&url, network, deadline] {
        const PageFetcher fetcher(testOptions(deadline), network);
        return fetcher.fetchPageMetadata(url);
    }();
    auto outcome = runToEnd(std::move(task));
    // Any exception fails the run, because every network or parse failure is expected to come back
    // as a fallback result.
    if (!outcome.value)
        qFatal("fetchPageMetadata threw: %s", outcome.error.c_str());
    return *outcome.value;
}

} // namespace

class TstPageFetcher : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void fetchesPages_data();
    void fetchesPages();
    void refusesAddresses_data();
    void refusesAddresses();
    void sendsBrowserHeaders();
    void resolvesAgainstTheRequestedUrlAfterRedirect();
    void followsRedirects_data();
    void followsRedirects();
    void redirectTarget_data();
    void redirectTarget();

private:
    std::unique_ptr<LoopbackHttpServer> m_server;
};

void TstPageFetcher::initTestCase() {
    m_server = std::make_unique<LoopbackHttpServer>();
    // A zero port stops the whole test case here instead of letting every row fail on its own.
    QVERIFY(m_server->port() != 0);

    m_server->setRoute("/ok", ScriptedResponse::page(pageWithTitle("Заголовок")));
    m_server->setRoute("/404", [] {
        ScriptedResponse r = ScriptedResponse::page(pageWithTitle("Missing"));
        r.status = 404;
        return r;
    }());
    m_server->setRoute("/500", [] {
        ScriptedResponse r = ScriptedResponse::page(pageWithTitle("Broken"));
        r.status = 500;
        return r;
    }());
    m_server->setRoute("/cp1251-header",
                       withContentType(pageWithTitle(privet1251), "text/html; charset=windows-1251"));
    m_server->setRoute(
        "/cp1251-meta",
        withContentType("<meta charset=\"windows-1251\">" + pageWithTitle(privet1251), "text/html"));
    // "Ё№" in windows-1251 after a declaration the 2048-byte look-ahead cannot reach.
    m_server->setRoute("/cp1251-late-meta",
                       withContentType("<!--" + QByteArray(2100, '-') + "--><meta charset=\"windows-1251\">" +
                                           pageWithTitle("\xa8\xb9"),
                                       "text/html"));
    // An empty content type, which its row expects to be read as HTML.
    m_server->setRoute("/no-type", withContentType(pageWithTitle("Untyped"), QByteArray()));
    m_server->setRoute("/xhtml", withContentType(pageWithTitle("X"), "application/xhtml+xml"));
    m_server->setRoute("/plain", withContentType("just text", "text/plain; charset=utf-8"));
    m_server->setRoute("/image", [] {
        ScriptedResponse r = withContentType("\x89PNG....", "image/png");
        // A 20 MiB image body; its row expects the fallback map, because an image is not parsed as
        // a page.
        r.streamedBodySize = 20 * 1024 * 1024;
        return r;
    }());
    m_server->setRoute("/pdf", withContentType("%PDF-1.4 <title>Not a page</title>", "application/pdf"));
    m_server->setRoute("/huge", [] {
        // Far past the cap: the first megabyte is read and used, the rest never is.
        ScriptedResponse r = ScriptedResponse::page("<title>Big</title><p>" + QByteArray(1000, 'x') + "</p>");
        r.streamedBodySize = 64 * 1024 * 1024;
        return r;
    }());
    m_server->setRoute("/trickle", [] {
        ScriptedResponse r = ScriptedResponse::page(QByteArray());
        // An empty page sent in pieces every 50 ms. With its row's 500 ms deadline it must end in
        // the fallback.
        r.trickleInterval = 50ms;
        return r;
    }());
    m_server->setRoute("/late-answer", [] {
        ScriptedResponse r = ScriptedResponse::page(pageWithTitle("Too late"));
        // The answer is held back for 1.5 s, three times the 500 ms deadline its row is given.
        r.delay = 1500ms;
        return r;
    }());
    m_server->setRoute("/closed", [] {
        ScriptedResponse r;
        r.closeWithoutAnswer = true;
        return r;
    }());
}

void TstPageFetcher::fetchesPages_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("fallback");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("deadlineMs");

    // fallback rows compare the whole result with pageMetadataMap. The other rows compare the
    // title and require a non-empty fullText.
    QTest::addRow("UTF-8 page") << u"/ok"_s << false << u"Заголовок"_s << 10000;
    QTest::addRow("404") << u"/404"_s << true << QString() << 10000;
    QTest::addRow("500") << u"/500"_s << true << QString() << 10000;
    QTest::addRow("unknown path") << u"/nothing-here"_s << true << QString() << 10000;
    QTest::addRow("windows-1251 named by the header") << u"/cp1251-header"_s << false << u"Привет"_s << 10000;
    QTest::addRow("windows-1251 named by a meta element")
        << u"/cp1251-meta"_s << false << u"Привет"_s << 10000;
    // Two replacement characters are expected: without the charset declaration, each of the two
    // title bytes decodes to U+FFFD.
    QTest::addRow("a meta element past 2048 bytes is not seen")
        << u"/cp1251-late-meta"_s << false << u"\uFFFD\uFFFD"_s << 10000;
    QTest::addRow("no content type is read as a page") << u"/no-type"_s << false << u"Untyped"_s << 10000;
    QTest::addRow("XHTML") << u"/xhtml"_s << false << u"X"_s << 10000;
    // Plain text gives an empty title but a non-empty fullText, so it is not the fallback.
    QTest::addRow("plain text is read as a page of text") << u"/plain"_s << false << QString() << 10000;
    QTest::addRow("an image is not a page") << u"/image"_s << true << QString() << 10000;
    QTest::addRow("a PDF is not a page") << u"/pdf"_s << true << QString() << 10000;
    QTest::addRow("a huge page is read up to the cap") << u"/huge"_s << false << u"Big"_s << 10000;
    // Only the two deadline rows pass 500 ms; every other row keeps 10 s.
    QTest::addRow("a trickling server trips the total deadline") << u"/trickle"_s << true << QString() << 500;
    QTest::addRow("an answer after the deadline is not awaited")
        << u"/late-answer"_s << true << QString() << 500;
    QTest::addRow("connection closed without an answer") << u"/closed"_s << true << QString() << 10000;
}

void TstPageFetcher::fetchesPages() {
    QFETCH(QString, path);
    QFETCH(bool, fallback);
    QFETCH(QString, title);
    QFETCH(int, deadlineMs);

    const QString url = m_server->url(path).toString();
    const PageMetadata metadata = fetch(url, nullptr, std::chrono::milliseconds(deadlineMs));
    if (fallback) {
        QCOMPARE(metadata, tavrin::pageMetadataMap(url, faviconBase));
        QCOMPARE(metadata.favicon, u"https://fav.test/s2/favicons?domain=127.0.0.1"_s);
        QCOMPARE(metadata.type, u"website"_s);
    } else {
        QCOMPARE(metadata.title, title);
        QVERIFY(!metadata.fullText.isEmpty());
        QCOMPARE(metadata.favicon, u"https://fav.test/s2/favicons?domain=127.0.0.1"_s);
    }
}

void TstPageFetcher::refusesAddresses_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("favicon");

    // The probe listens on a free port, reads its number and closes as the scope ends, which
    // leaves a port with nobody listening.
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        closedPort = probe.serverPort();
    }
    const QString port = QString::number(m_server->port());
    QTest::addRow("nobody listening")
        << u"http://127.0.0.1:%1/"_s.arg(closedPort) << u"https://fav.test/s2/favicons?domain=127.0.0.1"_s;
    QTest::addRow("ftp is not fetched")
        << u"ftp://127.0.0.1:%1/ok"_s.arg(port) << u"https://fav.test/s2/favicons?domain=127.0.0.1"_s;
    // file and data URLs have no host, so the favicon domain is empty, while the ftp row keeps
    // 127.0.0.1.
    QTest::addRow("file is not fetched")
        << u"file:///etc/hostname"_s << u"https://fav.test/s2/favicons?domain="_s;
    QTest::addRow("data is not fetched")
        << u"data:text/html,hello"_s << u"https://fav.test/s2/favicons?domain="_s;
    QTest::addRow("no scheme") << u"127.0.0.1/ok"_s << u"https://fav.test/s2/favicons?domain="_s;
    // A URL that does not parse gets no favicon at all.
    QTest::addRow("does not parse") << u"http://exa mple.com/"_s << QString();
}

void TstPageFetcher::refusesAddresses() {
    QFETCH(QString, url);
    QFETCH(QString, favicon);
    // Comparing the request count before and after shows that none of these URLs reaches the
    // server, not even the ftp one aimed at its port.
    const int requestsBefore = int(m_server->requests().size());
    const PageMetadata metadata = fetch(url);
    QCOMPARE(metadata, tavrin::pageMetadataMap(url, faviconBase));
    QCOMPARE(metadata.favicon, favicon);
    QCOMPARE(int(m_server->requests().size()), requestsBefore);
}

void TstPageFetcher::sendsBrowserHeaders() {
    // The application's shared network access manager may be used as well as a fresh one.
    QNetworkAccessManager network;
    const PageMetadata metadata = fetch(m_server->url(u"/ok"_s).toString(), &network);
    QCOMPARE(metadata.title, u"Заголовок"_s);

    // The server records each request, and the last one recorded belongs to this fetch.
    const tavrin::test::RecordedRequest &request = m_server->requests().constLast();
    QCOMPARE(request.method, QByteArray("GET"));
    QCOMPARE(request.header("User-Agent"),
             QByteArray("Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
                        "Chrome/124.0.0.0 Safari/537.36"));
    QCOMPARE(request.header("Accept"),
             QByteArray("text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8"));
    QCOMPARE(request.header("Accept-Language"), QByteArray("ru,en;q=0.9"));
}

void TstPageFetcher::resolvesAgainstTheRequestedUrlAfterRedirect() {
    // These routes are registered here and not in initTestCase, and they stay for the tests that
    // follow.
    m_server->setRoute("/short/link", ScriptedResponse::redirect(301, "/long/article/page.html"));
    m_server->setRoute(
        "/long/article/page.html",
        ScriptedResponse::page("<head><title>Target</title><meta property=og:image content=img/a.jpg>"
                               "<link rel=icon href=//icons.test/i.ico></head><body><p>x</p></body>"));
    const QUrl requested = m_server->url(u"/short/link"_s);
    const PageMetadata metadata = fetch(requested.toString());

    // The scheme-relative icon takes http from the requested URL, and the target page is requested
    // only once.
    QCOMPARE(metadata.title, u"Target"_s);
    QCOMPARE(metadata.image, requested.resolved(QUrl(u"img/a.jpg"_s)).toString()); // /short/img/a.jpg
    QCOMPARE(metadata.favicon, u"http://icons.test/i.ico"_s);
    QCOMPARE(m_server->requestCount("/long/article/page.html"), 1);
}

void TstPageFetcher::followsRedirects_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title"); // empty: the fallback map

    // Registered while the table is built, before any row runs. /hop3 points to an absolute URL on
    // the server's own port.
    m_server->setRoute("/hop1", ScriptedResponse::redirect(301, "/hop2"));
    // "hop3" has no leading slash and resolves against /hop2 to /hop3.
    m_server->setRoute("/hop2", ScriptedResponse::redirect(302, "hop3"));
    m_server->setRoute("/hop3", ScriptedResponse::redirect(303, m_server->url(u"/hop4"_s).toEncoded()));
    m_server->setRoute("/hop4", ScriptedResponse::redirect(307, "/hop5"));
    m_server->setRoute("/hop5", ScriptedResponse::redirect(308, "/ok"));
    m_server->setRoute("/loop", ScriptedResponse::redirect(302, "/loop"));
    m_server->setRoute("/to-ftp", ScriptedResponse::redirect(301, "ftp://files.test/a.html"));
    m_server->setRoute("/to-file", ScriptedResponse::redirect(301, "file:///etc/passwd"));
    m_server->setRoute("/no-location", ScriptedResponse::redirect(302, QByteArray()));
    m_server->setRoute("/to-404", ScriptedResponse::redirect(302, "/404"));
    // /chain1 through /chain12 makes eleven redirects before the page. /ten1 through /ten10 and
    // then on to /ok makes ten.
    for (int i = 1; i <= 11; ++i)
        m_server->setRoute(QByteArray("/chain") + QByteArray::number(i),
                           ScriptedResponse::redirect(302, QByteArray("/chain") + QByteArray::number(i + 1)));
    m_server->setRoute("/chain12", ScriptedResponse::page(pageWithTitle("End of a long chain")));
    for (int i = 1; i <= 9; ++i)
        m_server->setRoute(QByteArray("/ten") + QByteArray::number(i),
                           ScriptedResponse::redirect(302, QByteArray("/ten") + QByteArray::number(i + 1)));
    m_server->setRoute("/ten10", ScriptedResponse::redirect(302, "/ok"));

    QTest::addRow("every redirect status, relative and absolute") << u"/hop1"_s << u"Заголовок"_s;
    QTest::addRow("ten redirects are followed") << u"/ten1"_s << u"Заголовок"_s;
    // Eleven redirects exceed the limit and give the fallback, while ten still reach /ok.
    QTest::addRow("eleven are too many") << u"/chain1"_s << QString();
    QTest::addRow("a loop ends") << u"/loop"_s << QString();
    QTest::addRow("not to ftp") << u"/to-ftp"_s << QString();
    QTest::addRow("not to a file") << u"/to-file"_s << QString();
    QTest::addRow("a redirect without a location") << u"/no-location"_s << QString();
    // The chain ends in a 404, so the result is the fallback even though the first answer was a
    // redirect.
    QTest::addRow("the status of the last answer counts") << u"/to-404"_s << QString();
}

void TstPageFetcher::followsRedirects() {
    QFETCH(QString, path);
    QFETCH(QString, title);
    const QByteArray route = path.toUtf8();
    // Only requests to the starting path are counted. For /loop every hop goes to that same route.
    const int before = m_server->requestCount(route);
    const PageMetadata metadata = fetch(m_server->url(path).toString());
    QCOMPARE(metadata.title, title);
    if (title.isEmpty())
        QCOMPARE(metadata.favicon, faviconBase + u"/s2/favicons?domain=127.0.0.1"_s);
    if (path == u"/loop")
        QCOMPARE(m_server->requestCount(route) - before, 11); // the first request and ten redirects
}

void TstPageFetcher::redirectTarget_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QByteArray>("location");
    QTest::addColumn<QString>("target"); // empty: not followed

    // Moving from https down to http is followed.
    QTest::addRow("https to http is followed")
        << u"https://site.test/a"_s << QByteArray("http://site.test/b") << u"http://site.test/b"_s;
    QTest::addRow("http to https") << u"http://site.test/a"_s << QByteArray("https://other.test/")
                                   << u"https://other.test/"_s;
    QTest::addRow("relative path") << u"https://site.test/news/a?x=1"_s << QByteArray("b.html")
                                   << u"https://site.test/news/b.html"_s;
    QTest::addRow("scheme-relative keeps the scheme")
        << u"https://site.test/a"_s << QByteArray("//cdn.test/p") << u"https://cdn.test/p"_s;
    // Spaces around the Location value are trimmed before it is resolved.
    QTest::addRow("spaces around are trimmed")
        << u"https://site.test/a"_s << QByteArray("  /b  ") << u"https://site.test/b"_s;
    QTest::addRow("encoded characters stay encoded")
        << u"https://site.test/a"_s << QByteArray("/%D0%BF?q=%20") << u"https://site.test/%D0%BF?q=%20"_s;
    QTest::addRow("ftp is not") << u"https://site.test/a"_s << QByteArray("ftp://site.test/") << QString();
    QTest::addRow("javascript is not")
        << u"https://site.test/a"_s << QByteArray("javascript:alert(1)") << QString();
    QTest::addRow("data is not") << u"https://site.test/a"_s << QByteArray("data:text/html,x") << QString();
    // A value made only of whitespace counts as empty.
    QTest::addRow("empty is not") << u"https://site.test/a"_s << QByteArray("   ") << QString();
    QTest::addRow("no host is not") << u"https://site.test/a"_s << QByteArray("http:///path") << QString();
}

void TstPageFetcher::redirectTarget() {
    QFETCH(QString, from);
    QFETCH(QByteArray, location);
    QFETCH(QString, target);
    const std::optional<QUrl> next = tavrin::pageRedirectTarget(QUrl(from), location);
    // FullyEncoded keeps percent escapes in the compared text, so /%D0%BF is compared as written.
    QCOMPARE(next ? next->toString(QUrl::FullyEncoded) : QString(), target);
}

QTEST_GUILESS_MAIN(TstPageFetcher)
#include "tst_page_fetcher.moc"
