// Where the backend is: the env file that overrides the build's values, the checks on them, and
// the URLs derived from them.

#include "platform/backend/backend_config.h"
#include "platform/backend/realtime_protocol.h"
#include "platform/env_text.h"

#include <QTemporaryDir>
#include <QTest>

using namespace tavrin;
using namespace Qt::StringLiterals;

class TstBackendConfig : public QObject {
    Q_OBJECT

private slots:
    void envText_data();
    void envText();
    void unreadableEnvFile();
    void problems_data();
    void problems();
    void derivedUrls();
};

void TstBackendConfig::envText_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("site");
    QTest::addRow("backend file") << QByteArray(
                                         "TAVRIN_BACKEND_URL=http://127.0.0.1:5999\nTAVRIN_ANON_KEY=eyJk\n"
                                         "TAVRIN_SERVICE_KEY=secret\nTAVRIN_JWT_SECRET=s\n")
                                  << u"http://127.0.0.1:5999"_s << u"eyJk"_s << QString();
    QTest::addRow("comments, blanks, export, quotes, CRLF")
        << QByteArray("# local\r\n\r\nexport TAVRIN_ANON_KEY = "
                      "\"k=v\"\r\nTAVRIN_PUBLIC_SITE_BASE='https://s.example/'\r\n")
        << u"https://build.example"_s << u"k=v"_s << u"https://s.example"_s;
    QTest::addRow("trailing slashes of the URL dropped")
        << QByteArray("TAVRIN_BACKEND_URL=https://x.example//") << u"https://x.example"_s << u"build-key"_s
        << QString();
    QTest::addRow("lines without '=' skipped")
        << QByteArray("TAVRIN_ANON_KEY\n=x\n") << u"https://build.example"_s << u"build-key"_s << QString();
}

void TstBackendConfig::envText() {
    QFETCH(QByteArray, text);
    QFETCH(QString, url);
    QFETCH(QString, key);
    QFETCH(QString, site);
    BackendConfig config;
    config.baseUrl = QUrl(u"https://build.example"_s);
    config.anonKey = u"build-key"_s;
    config.applyEnvText(text);
    QCOMPARE(config.baseUrl.toString(), url);
    QCOMPARE(config.anonKey, key);
    QCOMPARE(config.publicSiteBase.toString(), site);
}

void TstBackendConfig::unreadableEnvFile() {
    QTemporaryDir dir;
    const EnvFileText env = readEnvFile(dir.filePath(u"missing.env"_s));
    QVERIFY(env.problem);
    QVERIFY(env.problem->contains(u"missing.env"_s));
    QVERIFY(env.text.isEmpty());
}

void TstBackendConfig::problems_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("site");
    QTest::addColumn<bool>("usable");
    QTest::addRow("https") << u"https://ref.example.co"_s << QString() << true;
    QTest::addRow("local http with port") << u"http://127.0.0.1:54321"_s << u"https://site.example"_s << true;
    QTest::addRow("no scheme") << u"ref.example.co"_s << QString() << false;
    QTest::addRow("ftp") << u"ftp://ref.example.co"_s << QString() << false;
    QTest::addRow("empty") << QString() << QString() << false;
    QTest::addRow("with a query") << u"https://ref.example.co?x=1"_s << QString() << false;
    QTest::addRow("relative site base") << u"https://ref.example.co"_s << u"/site"_s << false;
}

void TstBackendConfig::problems() {
    QFETCH(QString, url);
    QFETCH(QString, site);
    QFETCH(bool, usable);
    BackendConfig config;
    config.baseUrl = QUrl(url);
    config.publicSiteBase = QUrl(site);
    QCOMPARE(!config.problem().has_value(), usable);
}

void TstBackendConfig::derivedUrls() {
    BackendConfig config;
    config.baseUrl = QUrl(u"https://abcd1234.example.co/base/"_s);
    config.anonKey = u"a+b/c="_s;
    QCOMPARE(config.serviceUrl(u"/rest/v1/cards"_s).toString(),
             u"https://abcd1234.example.co/base/rest/v1/cards"_s);
    QCOMPARE(config.defaultStorageKey(), u"sb-abcd1234-auth-token"_s);
    QCOMPARE(
        realtime::socketUrl(config).toEncoded(),
        QByteArray("wss://abcd1234.example.co/base/realtime/v1/websocket?apikey=a%2Bb%2Fc%3D&vsn=1.0.0"));
    config.baseUrl = QUrl(u"http://127.0.0.1:54321"_s);
    QCOMPARE(realtime::socketUrl(config).scheme(), u"ws"_s);
    QCOMPARE(realtime::socketUrl(config).port(), 54321);
}

QTEST_GUILESS_MAIN(TstBackendConfig)
#include "tst_backend_config.moc"
