// The update check and installer download: the manifest's rules as tables, the daily gate with an
// injected clock and store, and downloads against a loopback update host.

#include "services/update/installer_launcher.h"
#include "services/update/update_gate.h"
#include "services/update/update_service.h"
#include "support/loopback_http_server.h"
#include "support/run_to_end.h"

#include <QCryptographicHash>
#include <QDir>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QtTest>

using namespace tavrin;
using tavrin::test::LoopbackHttpServer;
using tavrin::test::runToEnd;
using tavrin::test::ScriptedResponse;

// Registers the enum with the meta-type system so QTest data columns and QFETCH can carry it.
Q_DECLARE_METATYPE(tavrin::UpdateCheckStatus)

namespace {

// 300 KiB of a repeating a-to-z pattern, built the same way on every call, so a test can rebuild
// it to compare the downloaded file and to compute its SHA-256 digest.
QByteArray installerBytes() {
    QByteArray bytes;
    for (int i = 0; i < 300 * 1024; ++i) {
        bytes.append(char('a' + i % 26));
    }
    return bytes;
}

} // namespace

class TestUpdateService : public QObject {
    Q_OBJECT

private slots:
    void manifestAgainstInstalled_data();
    void manifestAgainstInstalled();
    void manifestFields();
    void installerAddress();
    void texts();
    void installerCommands();
    void dailyGate_data();
    void dailyGate();
    void checkAgainstHost_data();
    void checkAgainstHost();
    void download_data();
    void download();
    void downloadCancelled();
    void installerFileNameIsPlain_data();
    void installerFileNameIsPlain();
};

// Each row gives the raw manifest bytes and the installed build as text. An Error row means
// parseUpdateManifest must reject the body. Every other row goes on to compareWithInstalled, with
// build being the offered build, or 0 when nothing is offered.
void TestUpdateService::manifestAgainstInstalled_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("installed");
    QTest::addColumn<UpdateCheckStatus>("status");
    QTest::addColumn<qint64>("build");

    using S = UpdateCheckStatus;
    QTest::newRow("newer build") << QByteArray(R"({"build":27,"version":"1.4.0"})") << QStringLiteral("26")
                                 << S::UpdateAvailable << 27LL;
    QTest::newRow("same build") << QByteArray(R"({"build":27})") << QStringLiteral("27") << S::UpToDate << 0LL;
    QTest::newRow("no build") << QByteArray(R"({"version":"9.9"})") << QStringLiteral("1") << S::UpToDate << 0LL;
    // A fractional build is truncated: 12.7 counts as 12, so installed 12 is up to date while
    // installed 11 is offered build 12.
    QTest::newRow("fraction truncated") << QByteArray(R"({"build":12.7})") << QStringLiteral("12") << S::UpToDate << 0LL;
    QTest::newRow("fraction above") << QByteArray(R"({"build":12.7})") << QStringLiteral("11") << S::UpdateAvailable << 12LL;
    // An installed build that is not a number still leads to build 1 being offered.
    QTest::newRow("installed not a number")
        << QByteArray(R"({"build":1})") << QStringLiteral("dev") << S::UpdateAvailable << 1LL;
    // A field of the wrong type rejects the whole manifest instead of being ignored: build must be
    // a number and version must be a string.
    QTest::newRow("build as text") << QByteArray(R"({"build":"27"})") << QStringLiteral("1") << S::Error << 0LL;
    QTest::newRow("version as number")
        << QByteArray(R"({"build":2,"version":1.4})") << QStringLiteral("1") << S::Error << 0LL;
    QTest::newRow("not an object") << QByteArray(R"([{"build":2}])") << QStringLiteral("1") << S::Error << 0LL;
    QTest::newRow("not json") << QByteArray("build=2") << QStringLiteral("1") << S::Error << 0LL;
    // The \xff\xfe bytes inside the notes string are not valid UTF-8, and they reject the manifest
    // even though the build is fine.
    QTest::newRow("invalid utf-8") << QByteArray("{\"build\":2,\"notes\":\"\xff\xfe\"}") << QStringLiteral("1") << S::Error
                                   << 0LL;
    // Null fields are treated as absent, so this manifest is valid and offers build 3; a null
    // build alone leaves nothing to offer.
    QTest::newRow("nulls are absent")
        << QByteArray(R"({"build":3,"url":null,"winUrl":null,"notes":null,"version":null})") << QStringLiteral("1")
        << S::UpdateAvailable << 3LL;
    QTest::newRow("null build is absent") << QByteArray(R"({"build":null})") << QStringLiteral("0") << S::UpToDate << 0LL;
    // A digest that is not a full 64-character hex string rejects the manifest.
    QTest::newRow("bad digest") << QByteArray(R"({"build":3,"sha256":"abc"})") << QStringLiteral("1") << S::Error << 0LL;
    // Ten levels of nested arrays are too deep for the parser, even under a key the manifest does
    // not use.
    QTest::newRow("too deep") << QByteArray(R"({"build":3,"x":[[[[[[[[[[1]]]]]]]]]]})") << QStringLiteral("1") << S::Error
                              << 0LL;
}

void TestUpdateService::manifestAgainstInstalled() {
    QFETCH(QByteArray, body);
    QFETCH(QString, installed);
    QFETCH(UpdateCheckStatus, status);
    QFETCH(qint64, build);

    const std::optional<UpdateInfo> manifest = parseUpdateManifest(body);
    if (status == UpdateCheckStatus::Error) {
        QVERIFY(!manifest);
        return;
    }
    QVERIFY(manifest);
    // installedBuildNumber turns the installed text into the number that is compared. An
    // UpdateAvailable result must carry info, and any other status must carry none.
    const UpdateCheckResult result = compareWithInstalled(*manifest, installedBuildNumber(installed));
    QCOMPARE(result.status, status);
    QCOMPARE(result.info.has_value(), status == UpdateCheckStatus::UpdateAvailable);
    if (result.info) {
        QCOMPARE(result.info->build, build);
    }
}

// Unknown keys such as extra are ignored, an empty winUrl is kept as a present empty string rather
// than dropped, and the mixed-case digest comes back lowercased.
void TestUpdateService::manifestFields() {
    const auto info = parseUpdateManifest(
        R"({"build":27,"version":"1.4.0","url":"https://u/a.deb","winUrl":"","notes":"Быстрее","sha256":"ABCDEF0123456789abcdef0123456789ABCDEF0123456789abcdef0123456789","extra":{"a":1}})");
    QVERIFY(info);
    QCOMPARE(info->version, QStringLiteral("1.4.0"));
    QCOMPARE(info->url, QStringLiteral("https://u/a.deb"));
    QCOMPARE(info->winUrl, std::optional<QString>(QString()));
    QCOMPARE(info->notes, QStringLiteral("Быстрее"));
    QCOMPARE(*info->sha256, QByteArray("abcdef0123456789abcdef0123456789abcdef0123456789abcdef0123456789"));
}

// The Windows address is used only when winUrl is present and non-empty; it is still used when url
// has been cleared.
void TestUpdateService::installerAddress() {
    UpdateInfo info;
    info.url = QStringLiteral("https://h/a.deb");
    QCOMPARE(installerUrl(info), info.url);
    info.winUrl = QString();
    QCOMPARE(installerUrl(info), info.url);
    info.winUrl = QStringLiteral("https://h/setup.exe");
    QCOMPARE(installerUrl(info), QStringLiteral("https://h/setup.exe"));
    info.url.clear();
    QCOMPARE(installerUrl(info), QStringLiteral("https://h/setup.exe"));

    QVERIFY(isTrustedUpdateAddress(QUrl(QStringLiteral("https://updates.example/v.json"))));
    QVERIFY(isTrustedUpdateAddress(QUrl(QStringLiteral("http://127.0.0.1:8080/v.json"))));
    QVERIFY(isTrustedUpdateAddress(QUrl(QStringLiteral("http://localhost/v.json"))));
    QVERIFY(isTrustedUpdateAddress(QUrl(QStringLiteral("http://[::1]:9/v.json"))));
    QVERIFY(!isTrustedUpdateAddress(QUrl(QStringLiteral("http://updates.example/v.json"))));
    QVERIFY(!isTrustedUpdateAddress(QUrl(QStringLiteral("file:///tmp/a.deb"))));
    QVERIFY(!isTrustedUpdateAddress(QUrl(QStringLiteral("ftp://updates.example/a.deb"))));
    // isOnUpdateHost requires the same host and port as the base, while the path may differ; port
    // 444 does not match the default https port of the base.
    QVERIFY(isOnUpdateHost(QUrl(QStringLiteral("https://u.example/x/a.deb")), QUrl(QStringLiteral("https://u.example/base"))));
    QVERIFY(!isOnUpdateHost(QUrl(QStringLiteral("https://evil.example/a.deb")), QUrl(QStringLiteral("https://u.example/base"))));
    QVERIFY(!isOnUpdateHost(QUrl(QStringLiteral("https://u.example:444/a.deb")), QUrl(QStringLiteral("https://u.example/base"))));
}

// Titles join version and build with a dot, e.g. 1.4.0 and 27 give 1.4.0.27. Notes replace the
// default dialog body and are appended after a dash in the snack bar.
void TestUpdateService::texts() {
    UpdateInfo info;
    info.version = QStringLiteral("1.4.0");
    info.build = 27;
    QCOMPARE(updateAvailableTitle(info), QStringLiteral("Доступна версия 1.4.0.27"));
    QCOMPARE(updateDialogBody(info), QStringLiteral("Вышло обновление Tavrin."));
    QCOMPARE(updateSnackBarText(info), QStringLiteral("Доступна версия 1.4.0.27"));
    QCOMPARE(downloadTitle(info), QStringLiteral("Скачивание 1.4.0.27…"));
    info.notes = QStringLiteral("Новый читатель");
    QCOMPARE(updateDialogBody(info), QStringLiteral("Новый читатель"));
    QCOMPARE(updateSnackBarText(info), QStringLiteral("Доступна версия 1.4.0.27 — Новый читатель"));
    // progressLabel takes a fraction from 0 to 1 and shows whole percent, so 0.374 shows 37%; 0
    // gives an empty label rather than 0%.
    QCOMPARE(progressLabel(0), QString());
    QCOMPARE(progressLabel(0.37), QStringLiteral("37%"));
    QCOMPARE(progressLabel(0.374), QStringLiteral("37%"));
    QCOMPARE(progressLabel(1), QStringLiteral("100%"));
    QCOMPARE(upToDateMessage(QStringLiteral("0.1.0"), QStringLiteral("5")),
             QStringLiteral("У вас последняя версия 0.1.0.5"));
}

// A true flag selects the Windows form, which runs the setup program itself with silent,
// no-message-box, no-restart flags. Otherwise a package goes through the given pkexec path running
// apt-get install -y with the package path last, and with no pkexec path it falls back to xdg-open
// on the file.
void TestUpdateService::installerCommands() {
    const QString path = QStringLiteral("/c/tavrin-setup.exe");
    const auto list = [](std::initializer_list<const char *> items) {
        QStringList out;
        for (const char *item : items) {
            out.append(QString::fromUtf8(item));
        }
        return out;
    };
    QCOMPARE(installerCommand(path, true, {}),
             (InstallerCommand{path, list({"/VERYSILENT", "/SUPPRESSMSGBOXES", "/NORESTART"})}));
    const QString deb = QStringLiteral("/c/tavrin_1.0_amd64.deb");
    const QString pkexec = QStringLiteral("/usr/bin/pkexec");
    QCOMPARE(installerCommand(deb, false, pkexec), (InstallerCommand{pkexec, list({"apt-get", "install", "-y"}) << deb}));
    QCOMPARE(installerCommand(deb, false, {}), (InstallerCommand{QStringLiteral("xdg-open"), {deb}}));
}

// lastAgoHours is how long ago the stored check was, and no value means none is stored. asks says
// whether the check runs, writes whether the stored time becomes now, and offers whether an update
// comes out.
void TestUpdateService::dailyGate_data() {
    QTest::addColumn<std::optional<qint64>>("lastAgoHours");
    QTest::addColumn<UpdateCheckStatus>("answer");
    QTest::addColumn<bool>("asks");
    QTest::addColumn<bool>("writes");
    QTest::addColumn<bool>("offers");

    using S = UpdateCheckStatus;
    QTest::newRow("never checked") << std::optional<qint64>() << S::UpdateAvailable << true << true << true;
    // The gate's interval lies between these rows: 23 h ago is not due, while 25 h ago is.
    QTest::newRow("23 h ago") << std::optional<qint64>(23) << S::UpdateAvailable << false << false << false;
    QTest::newRow("25 h ago, offer") << std::optional<qint64>(25) << S::UpdateAvailable << true << true
                                     << true;
    QTest::newRow("25 h ago, up to date")
        << std::optional<qint64>(25) << S::UpToDate << true << true << false;
    // A failed check leaves the stored time as it was, while an up-to-date answer still records
    // the check.
    QTest::newRow("25 h ago, failure writes nothing")
        << std::optional<qint64>(25) << S::Error << true << false << false;
    // A stored time 5 h in the future, as after the clock has been set back, is not treated as due
    // and is not rewritten.
    QTest::newRow("clock set back") << std::optional<qint64>(-5) << S::UpdateAvailable << false << false
                                    << false;
}

void TestUpdateService::dailyGate() {
    QFETCH(std::optional<qint64>, lastAgoHours);
    QFETCH(UpdateCheckStatus, answer);
    QFETCH(bool, asks);
    QFETCH(bool, writes);
    QFETCH(bool, offers);

    // A fixed instant in milliseconds; the stored time is that instant minus hours × 3600 × 1000,
    // e.g. 25 h gives 90,000,000 ms earlier.
    const qint64 now = 1'800'000'000'000LL;
    std::optional<qint64> stored;
    if (lastAgoHours) {
        stored = now - *lastAgoHours * 3600 * 1000;
    }
    const std::optional<qint64> before = stored;
    int requests = 0;
    UpdateGate gate;
    // The gate sees the clock and the last-check store only through these callbacks, so the local
    // stored variable acts as the store.
    gate.nowMs = [now] { return now; };
    gate.readLastCheck = [&stored] { return stored; };
    gate.writeLastCheck = [&stored](qint64 value) { stored = value; };
    // The fake check counts its calls and answers with the row's status; an offer carries build 9,
    // so the gate has something to hand back.
    std::function<QCoro::Task<UpdateCheckResult>()> check = [&requests,
                                                             answer]() -> QCoro::Task<UpdateCheckResult> {
        ++requests;
        UpdateCheckResult result{answer, std::nullopt};
        if (answer == UpdateCheckStatus::UpdateAvailable) {
            result.info = UpdateInfo{};
            result.info->build = 9;
        }
        co_return result;
    };
    // runToEnd drives the coroutine to completion; outcome.value holds the gate's optional offer,
    // which is present only when an update should be shown.
    const auto outcome = runToEnd(checkForUpdateAtMostDaily(gate, check));
    QVERIFY(outcome.value);
    QCOMPARE(requests, asks ? 1 : 0);
    QCOMPARE(stored, writes ? std::optional<qint64>(now) : before);
    QCOMPARE(outcome.value->has_value(), offers);
}

// The delayed row relies on 1500 ms being past the 700 ms manifest deadline set in the test.
void TestUpdateService::checkAgainstHost_data() {
    QTest::addColumn<ScriptedResponse>("answer");
    QTest::addColumn<UpdateCheckStatus>("status");

    using S = UpdateCheckStatus;
    QTest::newRow("offer") << ScriptedResponse::page(R"({"build":27,"version":"1.4.0"})", "application/json")
                           << S::UpdateAvailable;
    QTest::newRow("up to date") << ScriptedResponse::page(R"({"build":5})", "application/json")
                                << S::UpToDate;
    ScriptedResponse missing{404, {}, "no"};
    QTest::newRow("404") << missing << S::Error;
    ScriptedResponse late = ScriptedResponse::page(R"({"build":27})");
    late.delay = std::chrono::milliseconds(1500);
    QTest::newRow("past the deadline") << late << S::Error;
    // The redirect target /elsewhere.json is served with build 99, so an Error here shows that the
    // redirect was not followed.
    QTest::newRow("redirect not followed") << ScriptedResponse::redirect(302, "/elsewhere.json") << S::Error;
}

void TestUpdateService::checkAgainstHost() {
    QFETCH(ScriptedResponse, answer);
    QFETCH(UpdateCheckStatus, status);

    LoopbackHttpServer host;
    host.setRoute("/updates/version.json", answer);
    host.setRoute("/elsewhere.json", ScriptedResponse::page(R"({"build":99})"));
    QNetworkAccessManager network;
    UpdateServiceOptions options;
    options.manifestDeadline = std::chrono::milliseconds(700);
    // The service gets the base folder address, installed version 0.1.0 and build 5, and looks the
    // manifest up as version.json under that base: exactly one GET, whether or not the check
    // succeeds.
    UpdateService service(&network, {host.url(QStringLiteral("/updates/")).toString(), QStringLiteral("0.1.0"), QStringLiteral("5")}, options);
    const auto outcome = runToEnd(service.checkForUpdate());
    QVERIFY(outcome.value);
    QCOMPARE(outcome.value->status, status);
    QCOMPARE(host.requestCount("/updates/version.json"), 1);
    QCOMPARE(host.requests().front().method, QByteArray("GET"));
}

// The columns are the scripted answer, the installer path on the host (or a full address, or
// empty), an expected digest, the expected error (empty for success, * for any error), and whether
// any progress must be reported.
void TestUpdateService::download_data() {
    QTest::addColumn<ScriptedResponse>("answer");
    QTest::addColumn<QString>("installerPath"); // on the host
    QTest::addColumn<QByteArray>("sha256");
    QTest::addColumn<QString>("error"); // empty: success
    QTest::addColumn<bool>("fractions");

    const QByteArray bytes = installerBytes();
    const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
    const ScriptedResponse whole = ScriptedResponse::page(bytes, "application/octet-stream");
    QTest::newRow("with length") << whole << QStringLiteral("/pkg/tavrin_1.0_amd64.deb") << QByteArray() << QStringLiteral("") << true;
    QTest::newRow("hash matches") << whole << QStringLiteral("/pkg/tavrin_1.0_amd64.deb") << digest << QStringLiteral("") << true;
    // Sixty-four 'a' characters form a well-formed digest that differs from the real one.
    QTest::newRow("hash differs") << whole << QStringLiteral("/pkg/tavrin_1.0_amd64.deb") << QByteArray(64, 'a')
                                  << QStringLiteral("the installer does not match the manifest's hash") << true;
    ScriptedResponse noLength = whole;
    noLength.noContentLength = true;
    // Without a Content-Length the download still succeeds, but no progress fraction is reported.
    QTest::newRow("without length") << noLength << QStringLiteral("/pkg/tavrin_1.0_amd64.deb") << QByteArray() << QStringLiteral("") << false;
    QTest::newRow("404") << ScriptedResponse{404, {}, "gone"} << QStringLiteral("/pkg/tavrin_1.0_amd64.deb") << QByteArray()
                         << QStringLiteral("HTTP 404") << false;
    ScriptedResponse cut = whole;
    // Announcing twice the length that is sent ends the body early; announcing 10 extra bytes
    // while keeping the socket open stalls it until the 400 ms inactivity limit.
    cut.announcedLength = bytes.size() * 2;
    QTest::newRow("cut mid-body") << cut << QStringLiteral("/pkg/tavrin_1.0_amd64.deb") << QByteArray() << QStringLiteral("*") << true;
    ScriptedResponse stall = whole;
    stall.announcedLength = bytes.size() + 10;
    stall.keepOpen = true;
    QTest::newRow("stall") << stall << QStringLiteral("/pkg/tavrin_1.0_amd64.deb") << QByteArray() << QStringLiteral("*") << true;
    // An empty address and an address off the update host are both refused with fixed messages,
    // and no progress is reported.
    QTest::newRow("no address") << whole << QStringLiteral("") << QByteArray() << QStringLiteral("no installer address") << false;
    QTest::newRow("another host") << whole << QStringLiteral("https://elsewhere.example/a.deb") << QByteArray()
                                  << QStringLiteral("the installer is not on the update host") << false;
    // A redirect to another loopback port must end in failure rather than a download from there.
    QTest::newRow("redirect away") << ScriptedResponse::redirect(302, "http://localhost:1/a.deb")
                                   << QStringLiteral("/pkg/tavrin_1.0_amd64.deb") << QByteArray() << QStringLiteral("*") << false;
}

void TestUpdateService::download() {
    QFETCH(ScriptedResponse, answer);
    QFETCH(QString, installerPath);
    QFETCH(QByteArray, sha256);
    QFETCH(QString, error);
    QFETCH(bool, fractions);

    LoopbackHttpServer host;
    host.setRoute("/pkg/tavrin_1.0_amd64.deb", answer);
    QTemporaryDir cache;
    QNetworkAccessManager network;
    UpdateServiceOptions options;
    options.cacheFolder = cache.path();
    options.downloadInactivity = std::chrono::milliseconds(400);
    // With windows off the file keeps its name from the address, so a success lands at
    // tavrin_1.0_amd64.deb in the cache folder.
    options.windows = false;
    UpdateService service(&network, {host.url(QStringLiteral("/")).toString(), QStringLiteral("0.1.0"), QStringLiteral("1")}, options);
    UpdateInfo info;
    // A path that starts with a slash is placed on the loopback host; anything else, including an
    // empty string, is used as the address as given.
    info.url =
        installerPath.startsWith(QLatin1Char('/')) ? host.url(installerPath).toString() : installerPath;
    if (!sha256.isEmpty()) {
        info.sha256 = sha256;
    }
    QList<double> reported;
    std::function<void(double)> progress = [&reported](double f) { reported.append(f); };
    const auto outcome = runToEnd(service.downloadInstaller(info, progress));

    if (error.isEmpty()) {
        QVERIFY2(outcome.value, outcome.error.c_str());
        QCOMPARE(*outcome.value, QDir(cache.path()).filePath(QStringLiteral("tavrin_1.0_amd64.deb")));
        QFile file(*outcome.value);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), installerBytes());
    } else {
        QVERIFY(!outcome.value);
        if (error != QLatin1String("*")) {
            QCOMPARE(QString::fromStdString(outcome.error), error);
        }
    }
    // A failed download leaves nothing in the cache folder, not even a partial file.
    if (!error.isEmpty()) {
        // Hidden files are listed too, so a leftover dot-named partial file would also fail this
        // check.
        QCOMPARE(QDir(cache.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }
    QCOMPARE(!reported.isEmpty(), fractions);
    // Reported fractions never decrease and never exceed 1.
    for (qsizetype i = 1; i < reported.size(); ++i) {
        QVERIFY(reported[i] >= reported[i - 1] && reported[i] <= 1.0);
    }
}

// The body trickles at 1 KiB every 5 ms, about 1.5 s for the 300 KiB, so the download is still
// running when progress passes 10% and the callback cancels.
void TestUpdateService::downloadCancelled() {
    LoopbackHttpServer host;
    ScriptedResponse slow = ScriptedResponse::page(installerBytes());
    slow.trickleInterval = std::chrono::milliseconds(5);
    slow.trickleBytes = 1024;
    host.setRoute("/a.deb", slow);
    QTemporaryDir cache;
    QNetworkAccessManager network;
    UpdateServiceOptions options;
    options.cacheFolder = cache.path();
    UpdateService service(&network, {host.url(QStringLiteral("/")).toString(), QStringLiteral("0.1.0"), QStringLiteral("1")}, options);
    UpdateInfo info;
    info.url = host.url(QStringLiteral("/a.deb")).toString();
    // The control object is shared by the caller and the download; cancelling through it ends with
    // the error cancelled and leaves no file in the cache folder.
    auto control = std::make_shared<UpdateDownloadControl>();
    std::function<void(double)> progress = [control](double f) {
        if (f > 0.1) {
            control->cancel();
        }
    };
    const auto outcome = runToEnd(service.downloadInstaller(info, progress, control));
    QVERIFY(!outcome.value);
    QCOMPARE(QString::fromStdString(outcome.error), QStringLiteral("cancelled"));
    QCOMPARE(QDir(cache.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// A URL's last segment is kept only when it is a plain file name; with Windows on, the name is
// tavrin-setup.exe whatever the URL. Escaped dots, a hidden name, an empty segment or an escaped
// space all fall back to tavrin-update.deb.
void TestUpdateService::installerFileNameIsPlain_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("windows");
    QTest::addColumn<QString>("name");
    QTest::newRow("package") << QStringLiteral("https://h/p/tavrin_0.2.0_amd64.deb") << false << QStringLiteral("tavrin_0.2.0_amd64.deb");
    QTest::newRow("windows") << QStringLiteral("https://h/p/anything.msi") << true << QStringLiteral("tavrin-setup.exe");
    QTest::newRow("escaped dots") << QStringLiteral("https://h/p/%2E%2E") << false << QStringLiteral("tavrin-update.deb");
    QTest::newRow("hidden") << QStringLiteral("https://h/p/.bashrc") << false << QStringLiteral("tavrin-update.deb");
    QTest::newRow("no name") << QStringLiteral("https://h/p/") << false << QStringLiteral("tavrin-update.deb");
    QTest::newRow("spaces") << QStringLiteral("https://h/p/a%20b.deb") << false << QStringLiteral("tavrin-update.deb");
}

void TestUpdateService::installerFileNameIsPlain() {
    QFETCH(QString, url);
    QFETCH(bool, windows);
    QFETCH(QString, name);
    QNetworkAccessManager network;
    UpdateServiceOptions options;
    options.windows = windows;
    // The service is built with empty build info; in these rows the name comes from the URL and
    // the windows flag.
    const UpdateService service(&network, {}, options);
    QCOMPARE(service.installerFileName(QUrl(url)), name);
}

QTEST_GUILESS_MAIN(TestUpdateService)
#include "tst_update_service.moc"
