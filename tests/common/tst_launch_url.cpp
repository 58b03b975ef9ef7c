/*
 * Tests `launchExternalUrl` and `launchWebUrl` against a fake platform opener. The fake records
 * each request with its launch mode and answers by a set outcome per mode. The rows pin this
 * order: external application first, then the platform default when external fails or throws. Text
 * that is not an openable URI never reaches the opener. The web-only form asks only for web and
 * mail links.
 */
#include "common/launch_url.h"

#include <QCoro/QCoroTask>
#include <QTest>
#include <stdexcept>

using namespace tavrin;

namespace {

// What the fake platform does when asked in one mode.
enum class Answer { Opens, Fails, Throws };

// Records every request as "E:<url>" (external application) or "D:<url>" (platform default).
struct FakePlatform {
    // Both modes open by default, so a plain FakePlatform opens on the first request.
    Answer external = Answer::Opens;
    Answer platformDefault = Answer::Opens;
    QStringList calls;

    UrlOpener opener() {
        // The opener captures this, so the platform must outlive every call of the opener.
        return [this](const QUrl &url, UrlLaunchMode mode) {
            const bool isExternal = mode == UrlLaunchMode::ExternalApplication;
            calls.append((isExternal ? QStringLiteral("E:") : QStringLiteral("D:")) + url.toString());
            switch (isExternal ? external : platformDefault) {
            case Answer::Opens:
                return true;
            case Answer::Fails:
                return false;
            case Answer::Throws:
                // A throwing opener must be caught by the code under test and treated like a
                // failure.
                throw std::runtime_error("no handler");
            }
            // Reached only for a value outside the enumerators.
            return false;
        };
    }
};

} // namespace

Q_DECLARE_METATYPE(Answer)

class TstLaunchUrl : public QObject {
    Q_OBJECT

private slots:
    void launches_data();
    void launches();
    void webOnly_data();
    void webOnly();
    void missingOpener();
};

void TstLaunchUrl::launches_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<Answer>("external");
    QTest::addColumn<Answer>("platformDefault");
    QTest::addColumn<bool>("expected");
    QTest::addColumn<QStringList>("calls");

    const QString url = QStringLiteral("https://example.org/a?b=1");
    const QStringList both{QStringLiteral("E:") + url, QStringLiteral("D:") + url};
    const QStringList first{QStringLiteral("E:") + url};

    // When the external application opens, the default mode is never tried.
    QTest::newRow("external opens") << url << Answer::Opens << Answer::Fails << true << first;
    QTest::newRow("external fails, default opens") << url << Answer::Fails << Answer::Opens << true << both;
    // A throw counts as a failure: the default mode is still tried, and it opens.
    QTest::newRow("external throws, default opens") << url << Answer::Throws << Answer::Opens << true << both;
    QTest::newRow("both fail") << url << Answer::Fails << Answer::Fails << false << both;
    QTest::newRow("both throw") << url << Answer::Throws << Answer::Throws << false << both;
    // Any scheme is passed to the platform by the general launcher, not only web schemes.
    QTest::newRow("custom scheme is passed on")
        << QStringLiteral("viber://forward?text=hi") << Answer::Opens << Answer::Opens << true
        << QStringList{QStringLiteral("E:viber://forward?text=hi")};

    // Not a URI that can be opened: the platform is never asked.
    QTest::newRow("empty") << QString() << Answer::Opens << Answer::Opens << false << QStringList();
    // Text without a scheme is refused before the platform is asked.
    QTest::newRow("no scheme") << QStringLiteral("example.org/page") << Answer::Opens << Answer::Opens
                               << false << QStringList();
    QTest::newRow("plain words") << QStringLiteral("not a link") << Answer::Opens << Answer::Opens << false
                                 << QStringList();
    QTest::newRow("broken percent escape") << QStringLiteral("https://example.org/%zz") << Answer::Opens
                                           << Answer::Opens << false << QStringList();
    QTest::newRow("bad port") << QStringLiteral("https://example.org:port/") << Answer::Opens << Answer::Opens
                              << false << QStringList();
}

void TstLaunchUrl::launches() {
    QFETCH(QString, text);
    QFETCH(Answer, external);
    QFETCH(Answer, platformDefault);
    QFETCH(bool, expected);
    QFETCH(QStringList, calls);

    // The platform lives until the end of this function, past `waitFor`, which runs the task to
    // completion.
    FakePlatform platform{external, platformDefault, {}};
    QCOMPARE(QCoro::waitFor(launchExternalUrl(text, platform.opener())), expected);
    QCOMPARE(platform.calls, calls);
}

void TstLaunchUrl::webOnly_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("asked");

    QTest::newRow("https") << QStringLiteral("https://example.org/") << true;
    QTest::newRow("http") << QStringLiteral("http://example.org/") << true;
    QTest::newRow("upper-case scheme") << QStringLiteral("HTTPS://example.org/") << true;
    QTest::newRow("mailto") << QStringLiteral("mailto:someone@example.org") << true;
    // An http URL with no host is refused even though its scheme is web.
    QTest::newRow("http without a host") << QStringLiteral("http:/local/path") << false;
    QTest::newRow("file") << QStringLiteral("file:///C:/Windows/System32/calc.exe") << false;
    QTest::newRow("unc path") << QStringLiteral("file://server/share/run.exe") << false;
    QTest::newRow("javascript") << QStringLiteral("javascript:alert(1)") << false;
    QTest::newRow("custom handler") << QStringLiteral("ms-settings:privacy") << false;
    QTest::newRow("not a URI") << QStringLiteral("not a link") << false;
}

void TstLaunchUrl::webOnly() {
    QFETCH(QString, text);
    QFETCH(bool, asked);

    FakePlatform platform;
    QCOMPARE(QCoro::waitFor(launchWebUrl(text, platform.opener())), asked);
    // A fake with default answers opens on the first request, so an accepted link makes exactly
    // one call.
    QCOMPARE(platform.calls.size(), asked ? 1 : 0);
}

void TstLaunchUrl::missingOpener() {
    // A default-constructed opener makes the launch return false rather than call it.
    QCOMPARE(QCoro::waitFor(launchExternalUrl(QStringLiteral("https://example.org/"), UrlOpener())), false);
}

QTEST_GUILESS_MAIN(TstLaunchUrl)
#include "tst_launch_url.moc"
