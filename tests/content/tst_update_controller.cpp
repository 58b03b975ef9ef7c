// The update flows against the local backend's update host: the settings check's messages and
// offer, the start-up check's snack bar, the download that ends in the (recorded) installer, and
// what is shown when a download fails. The installer is never started: the launcher records.

#include "common/qml/snack_bar_controller.h"
#include "content/update/update_controller.h"
#include "platform/env_text.h"

#include <QCryptographicHash>
#include <QDir>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace tavrin;

namespace {

// Records what the controller asked of the outside world instead of doing it; the tests expect one
// launch and one quit after a successful install, and none after a failed download.
struct Recorded {
    QList<InstallerCommand> launches;
    int quits = 0;
};

// TAVRIN_SOURCE_DIR is fixed when the test is compiled, so the script is found in the source tree
// wherever the test binary runs from.
QString projectRoot() {
    return QStringLiteral(TAVRIN_SOURCE_DIR);
}

} // namespace

// QtTest runs the private slots in the order they are declared, and all of them share m_cache,
// m_network and m_snackBars, so one case may start with a snack bar that an earlier case left
// visible.
class TestUpdateController : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void settingsCheckUpToDate();
    void settingsCheckOffersAndInstalls();
    void settingsCheckGoneScreenShowsNothing();
    void settingsCheckFailure();
    void startupCheckOncePerRunWithAction();
    void startupOfferWithoutUrlHasNoAction();
    void failedDownloadIsReported();

private:
    // Both recorded and lastCheck are captured by reference in the service lambdas, so the caller
    // must keep them alive at least as long as the returned controller; every case declares them
    // just before calling this and keeps them in scope until it returns.
    std::unique_ptr<UpdateController> controller(UpdateConfig config, Recorded &recorded,
                                                 std::optional<qint64> &lastCheck);
    void publish(const QString &version, int build, const QString &notes);
    // A storage request to the local update host with the service key; extra are curl's own arguments.
    bool storageRequest(const QString &method, const QString &objectPath, const QStringList &extra = {});
    // QHash::value gives an empty string for a key the env file lacks, so a missing key shows up
    // later as a failed request rather than here.
    QString envValue(const QString &key) const;

    // Filled once in initTestCase from the file named by TAVRIN_BACKEND_ENV.
    QHash<QString, QString> m_env;
    // Published packages are written at the top level of this directory and the controller
    // downloads into its "cache" subfolder, so the downloaded copy never overwrites the source
    // file and can be compared with it.
    QTemporaryDir m_cache;
    QNetworkAccessManager m_network;
    SnackBarController m_snackBars{nullptr};
    // Every published package has exactly these bytes, so a download can be checked byte for byte
    // against this one buffer.
    QByteArray m_package;
};

void TestUpdateController::initTestCase() {
    const QString envFile = qEnvironmentVariable("TAVRIN_BACKEND_ENV");
    // A failed check in initTestCase stops the whole run, so no case is attempted without a
    // backend.
    QVERIFY2(!envFile.isEmpty(), "TAVRIN_BACKEND_ENV names the local backend's env file");
    m_env = parseEnvText(readEnvFile(envFile).text);
    // Every check case reads TAVRIN_UPDATE_URL, so a missing host is reported once here rather
    // than as a timeout in each case.
    QVERIFY2(!m_env.value(QStringLiteral("TAVRIN_UPDATE_URL")).isEmpty(),
             "the local backend publishes an update host");
    // 204800 bytes; char(i * 7) keeps the low byte, and because 7 is odd the values run through
    // all 256 bytes every 256 positions, so the content is not one repeated byte.
    for (int i = 0; i < 200 * 1024; ++i) {
        m_package.append(char(i * 7));
    }
}

QString TestUpdateController::envValue(const QString &key) const {
    return m_env.value(key);
}

// Offers a package through the local backend's own command, as a developer would.
void TestUpdateController::publish(const QString &version, int build, const QString &notes) {
    // The tavrin_<version>_amd64.deb name reappears in the download cache, where
    // settingsCheckOffersAndInstalls and failedDownloadIsReported look for it.
    const QString file = m_cache.filePath(QStringLiteral("tavrin_%1_amd64.deb").arg(version));
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(m_package);
    out.close();
    QProcess script;
    // Merging the channels lets the failure message below show both the script's output and its
    // errors.
    script.setProcessChannelMode(QProcess::MergedChannels);
    // The backend directory is the one holding the env file; the script is given it explicitly.
    const QString backendDir = QFileInfo(qEnvironmentVariable("TAVRIN_BACKEND_ENV")).absolutePath();
    script.start(QStringLiteral("bash"), {projectRoot() + QStringLiteral("/scripts/local-backend.sh"),
                                          QStringLiteral("publish-update"), backendDir, file, version,
                                          QString::number(build), notes});
    // False on a start failure or after 30 s. QVERIFY here only returns from publish; the calling
    // case carries on, already marked failed.
    QVERIFY(script.waitForFinished(30000));
    QVERIFY2(script.exitCode() == 0, script.readAll().constData());
}

bool TestUpdateController::storageRequest(const QString &method, const QString &objectPath,
                                          const QStringList &extra) {
    const QString key = envValue(QStringLiteral("TAVRIN_SERVICE_KEY"));
    // With -f curl exits non-zero on an HTTP error status, -sS hides progress but keeps error
    // text, and the body is thrown away; the service key goes in both the apikey and the bearer
    // header.
    QStringList args{QStringLiteral("-fsS"),
                     QStringLiteral("-o"),
                     QStringLiteral("/dev/null"),
                     QStringLiteral("-X"),
                     method,
                     QStringLiteral("-H"),
                     QStringLiteral("apikey: ") + key,
                     QStringLiteral("-H"),
                     QStringLiteral("Authorization: Bearer ") + key};
    // The extra arguments go before the address. For objectPath "updates/version.json" the address
    // is TAVRIN_BACKEND_URL + "/storage/v1/object/updates/version.json".
    args << extra
         << envValue(QStringLiteral("TAVRIN_BACKEND_URL")) + QStringLiteral("/storage/v1/object/") +
                objectPath;
    QProcess curl;
    curl.start(QStringLiteral("curl"), args);
    // True only when curl ends within 15 s, normally, with exit code 0, which with -f also means
    // the storage answered with a success status.
    return curl.waitForFinished(15000) && curl.exitStatus() == QProcess::NormalExit && curl.exitCode() == 0;
}

std::unique_ptr<UpdateController> TestUpdateController::controller(UpdateConfig config, Recorded &recorded,
                                                                   std::optional<qint64> &lastCheck) {
    UpdateController::Services services;
    services.config = std::move(config);
    // The gate compares real time with the last-check value.
    services.gate.nowMs = [] { return QDateTime::currentMSecsSinceEpoch(); };
    // The last check lives in the caller's optional, so a case can see whether a check ran by
    // whether a value was written.
    services.gate.readLastCheck = [&lastCheck] { return lastCheck; };
    services.gate.writeLastCheck = [&lastCheck](qint64 value) { lastCheck = value; };
    services.launcher = [&recorded](const QString &program, const QStringList &arguments) {
        recorded.launches.append({program, arguments});
        return true;
    };
    // The tests expect this to yield pkexec running "apt-get install -y <path>"; see
    // settingsCheckOffersAndInstalls.
    services.command = [](const QString &path) {
        return installerCommand(path, false, QStringLiteral("/usr/bin/pkexec"));
    };
    services.quit = [&recorded] { ++recorded.quits; };
    services.serviceOptions.cacheFolder = m_cache.filePath(QStringLiteral("cache"));
    // With windows false the manifest's "url" is the address used;
    // startupOfferWithoutUrlHasNoAction shows that "winUrl" alone gives no action.
    services.serviceOptions.windows = false;
    return std::make_unique<UpdateController>(&m_network, &m_snackBars, std::move(services), nullptr);
}

void TestUpdateController::settingsCheckUpToDate() {
    // Published 0.1.0 build 5 equals the configured 0.1.0 and "5", so there is nothing to offer;
    // the message joins them as 0.1.0.5.
    publish(QStringLiteral("0.1.0"), 5, {});
    Recorded recorded;
    std::optional<qint64> last;
    auto updates = controller(
        {envValue(QStringLiteral("TAVRIN_UPDATE_URL")), QStringLiteral("0.1.0"), QStringLiteral("5")},
        recorded, last);
    QObject screen;
    updates->checkFromSettings(&screen);
    // The checking message appears synchronously inside checkFromSettings, before any answer
    // arrives, so a plain QCOMPARE works here.
    QCOMPARE(m_snackBars.text(), QStringLiteral("Проверяю обновления…"));
    // QTRY_COMPARE runs the event loop until the answer changes the text, up to its default
    // timeout.
    QTRY_COMPARE(m_snackBars.text(), QStringLiteral("У вас последняя версия 0.1.0.5"));
    QVERIFY(!updates->offered());
}

void TestUpdateController::settingsCheckOffersAndInstalls() {
    publish(QStringLiteral("0.2.0"), 7, QStringLiteral("Быстрее читалка"));
    Recorded recorded;
    std::optional<qint64> last;
    auto updates = controller(
        {envValue(QStringLiteral("TAVRIN_UPDATE_URL")), QStringLiteral("0.1.0"), QStringLiteral("5")},
        recorded, last);
    QObject screen;
    updates->checkFromSettings(&screen);
    QTRY_VERIFY(updates->offered());
    // A settings check reports an offer through offered() and the offer texts, not through the
    // snack bar, so the checking message has been hidden by now.
    QVERIFY(!m_snackBars.visible());
    QCOMPARE(updates->offerTitle(), QStringLiteral("Доступна версия 0.2.0.7"));
    QCOMPARE(updates->offerBody(), QStringLiteral("Быстрее читалка"));

    QSignalSpy progress(updates.get(), &UpdateController::progressChanged);
    // acceptOffer switches state at once: the offer closes and downloading begins before any bytes
    // arrive.
    updates->acceptOffer();
    QVERIFY(!updates->offered());
    QVERIFY(updates->downloading());
    QCOMPARE(updates->downloadTitle(), QStringLiteral("Скачивание 0.2.0.7…"));
    // The launch is recorded only once the download has finished, when downloading is already
    // false and progress has reached 1.0.
    QTRY_COMPARE(recorded.launches.size(), 1);
    QVERIFY(!updates->downloading());
    QCOMPARE(updates->progress(), 1.0);
    QCOMPARE(updates->progressLabel(), QStringLiteral("100%"));
    // The download keeps the package's name inside the configured cache folder.
    const QString saved = m_cache.filePath(QStringLiteral("cache/tavrin_0.2.0_amd64.deb"));
    const QStringList arguments{QStringLiteral("apt-get"), QStringLiteral("install"), QStringLiteral("-y"),
                                saved};
    QCOMPARE(recorded.launches.front(), (InstallerCommand{QStringLiteral("/usr/bin/pkexec"), arguments}));
    QFile file(saved);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), m_package);
    // The controller asks to quit after handing the package to the installer.
    QCOMPARE(recorded.quits, 1);
}

void TestUpdateController::settingsCheckGoneScreenShowsNothing() {
    publish(QStringLiteral("0.3.0"), 9, {});
    Recorded recorded;
    std::optional<qint64> last;
    auto updates = controller(
        {envValue(QStringLiteral("TAVRIN_UPDATE_URL")), QStringLiteral("0.1.0"), QStringLiteral("5")},
        recorded, last);
    // The screen is destroyed right after the check starts, so when the answer arrives there is no
    // screen left to show it on.
    auto screen = std::make_unique<QObject>();
    updates->checkFromSettings(screen.get());
    screen.reset();
    QTRY_VERIFY(!m_snackBars.visible());
    // The extra 200 ms gives a late answer time to show something if it were going to.
    QTest::qWait(200);
    QVERIFY(!updates->offered());
    QVERIFY(!m_snackBars.visible());
}

void TestUpdateController::settingsCheckFailure() {
    Recorded recorded;
    std::optional<qint64> last;
    // A host with nothing published at that path answers 400/404.
    auto updates = controller(
        {envValue(QStringLiteral("TAVRIN_BACKEND_URL")) + QStringLiteral("/storage/v1/object/public/none"),
         QStringLiteral("0.1.0"), QStringLiteral("5")},
        recorded, last);
    QObject screen;
    updates->checkFromSettings(&screen);
    QTRY_COMPARE(m_snackBars.text(), QStringLiteral("Не удалось проверить обновления. Проверьте сеть."));
    // An update host reached over plain http elsewhere than this machine is never asked.
    auto insecure = controller(
        {QStringLiteral("http://updates.example/base"), QStringLiteral("0.1.0"), QStringLiteral("5")},
        recorded, last);
    // The same screen, recorded and last are reused; only the host differs.
    insecure->checkFromSettings(&screen);
    QTRY_COMPARE(m_snackBars.text(), QStringLiteral("Не удалось проверить обновления. Проверьте сеть."));
}

void TestUpdateController::startupCheckOncePerRunWithAction() {
    // 0.4.0 build 11 with notes: the startup snack bar joins the version, the build and the notes
    // with a dash, and offers an action.
    publish(QStringLiteral("0.4.0"), 11, QStringLiteral("Заметки"));
    Recorded recorded;
    std::optional<qint64> last;
    auto updates = controller(
        {envValue(QStringLiteral("TAVRIN_UPDATE_URL")), QStringLiteral("0.1.0"), QStringLiteral("5")},
        recorded, last);
    QObject banner;
    updates->scheduleStartupCheck(&banner);
    QTRY_COMPARE(m_snackBars.text(), QStringLiteral("Доступна версия 0.4.0.11 — Заметки"));
    QCOMPARE(m_snackBars.actionText(), QStringLiteral("Обновить"));
    // A startup check that ran writes the time of the check.
    QVERIFY(last.has_value());
    m_snackBars.dismiss();

    // A second banner of the same run (signed out and in again) asks nothing.
    last.reset();
    updates->scheduleStartupCheck(&banner);
    // After 300 ms the same controller has shown nothing and written nothing: it checks once per
    // run whatever the gate holds.
    QTest::qWait(300);
    QVERIFY(!m_snackBars.visible());
    QVERIFY(!last.has_value());

    // The action downloads and starts the installer.
    m_snackBars.show(QStringLiteral("x"));
    // A new controller with an empty last-check value checks again, which shows that the
    // once-per-run rule belongs to the controller instance.
    auto again = controller(
        {envValue(QStringLiteral("TAVRIN_UPDATE_URL")), QStringLiteral("0.1.0"), QStringLiteral("5")},
        recorded, last);
    again->scheduleStartupCheck(&banner);
    QTRY_COMPARE(m_snackBars.actionText(), QStringLiteral("Обновить"));
    // recorded is this case's own, so the single launch and quit below come from this action.
    m_snackBars.triggerAction();
    QTRY_COMPARE(recorded.launches.size(), 1);
    QCOMPARE(recorded.quits, 1);
}

void TestUpdateController::startupOfferWithoutUrlHasNoAction() {
    // A manifest whose only address is the Windows one: no action in the snack bar.
    QTemporaryDir dir;
    const QString manifest = dir.filePath(QStringLiteral("version.json"));
    QFile out(manifest);
    QVERIFY(out.open(QIODevice::WriteOnly));
    // Build 40 of version "2.0" with an empty "url" and only a "winUrl"; this replaces the
    // manifest that earlier publishes left.
    out.write(R"({"build": 40, "version": "2.0", "url": "", "winUrl": "https://example.invalid/s.exe"})");
    out.close();
    // x-upsert lets the POST replace an existing object at that path instead of being refused.
    QVERIFY(storageRequest(QStringLiteral("POST"), QStringLiteral("updates/version.json"),
                           {QStringLiteral("-H"), QStringLiteral("x-upsert: true"), QStringLiteral("-H"),
                            QStringLiteral("Content-Type: application/json"), QStringLiteral("--data-binary"),
                            QStringLiteral("@") + manifest}));

    Recorded recorded;
    std::optional<qint64> last;
    auto updates = controller(
        {envValue(QStringLiteral("TAVRIN_UPDATE_URL")), QStringLiteral("0.1.0"), QStringLiteral("5")},
        recorded, last);
    // Dismissing first means the text compared below must come from this check.
    m_snackBars.dismiss();
    QObject banner;
    updates->scheduleStartupCheck(&banner);
    // With no notes the text is only version and build, without the dash.
    QTRY_COMPARE(m_snackBars.text(), QStringLiteral("Доступна версия 2.0.40"));
    QCOMPARE(m_snackBars.actionText(), QString());
}

void TestUpdateController::failedDownloadIsReported() {
    publish(QStringLiteral("0.5.0"), 13, {});
    Recorded recorded;
    std::optional<qint64> last;
    auto updates = controller(
        {envValue(QStringLiteral("TAVRIN_UPDATE_URL")), QStringLiteral("0.1.0"), QStringLiteral("5")},
        recorded, last);
    QObject screen;
    updates->checkFromSettings(&screen);
    QTRY_VERIFY(updates->offered());
    // The package goes away between the check and the download.
    QVERIFY(storageRequest(QStringLiteral("DELETE"), QStringLiteral("updates/tavrin_0.5.0_amd64.deb")));
    updates->acceptOffer();
    QTRY_COMPARE(m_snackBars.text(), QStringLiteral("Не удалось скачать обновление. Проверьте сеть."));
    QVERIFY(recorded.launches.isEmpty());
    QCOMPARE(recorded.quits, 0);
    // A failed download leaves no partial package in the cache.
    QVERIFY(!QFile::exists(m_cache.filePath(QStringLiteral("cache/tavrin_0.5.0_amd64.deb"))));
}

QTEST_GUILESS_MAIN(TestUpdateController)
#include "tst_update_controller.moc"
