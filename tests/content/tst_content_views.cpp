// Qt Quick tests of the FB2 and plain-text views: what a user sees for good, broken and large
// files, and that the views scroll and select as they should.

#include "app/app_scope.h"
#include "support/quick_test_setup.h"

#include <QByteArray>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>
#include <memory>

Q_IMPORT_QML_PLUGIN(Tavrin_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Tavrin_CommonPlugin)
Q_IMPORT_QML_PLUGIN(Tavrin_DataPlugin)
Q_IMPORT_QML_PLUGIN(Tavrin_AppCorePlugin)
Q_IMPORT_QML_PLUGIN(Tavrin_ContentCorePlugin)
Q_IMPORT_QML_PLUGIN(Tavrin_ContentPlugin)

// Files for the views, as bytes.
class ContentFixtures : public QObject {
    Q_OBJECT

public:
    // A small book in windows-1251: a titled section with two paragraphs and a notes body.
    Q_INVOKABLE QByteArray windows1251Book() const {
        // The Cyrillic letters are written through the windows-1251 table by hand: "Глава",
        // "Первый абзац", "Второй абзац", "Примечание".
        return QByteArray("<?xml version=\"1.0\" "
                          "encoding=\"windows-1251\"?><FictionBook><body><section><title><p>") +
               QByteArray::fromHex("c3ebe0e2e0") + "</p></title><p>" +
               QByteArray::fromHex("cfe5f0e2fbe920e0e1e7e0f6") + "</p><p>" +
               QByteArray::fromHex("c2f2eef0eee920e0e1e7e0f6") +
               "</p></section></body><body name=\"notes\"><p>" + QByteArray::fromHex("cff0e8ece5f7e0ede8e5") +
               "</p></body></FictionBook>";
    }
    Q_INVOKABLE QByteArray brokenBook() const { return "<FictionBook><body><p>Обрыв"; }
    // About 20 MB of UTF-8 paragraphs.
    Q_INVOKABLE QByteArray largeBook() const {
        QByteArray bytes = "<?xml version=\"1.0\" encoding=\"utf-8\"?><FictionBook><body>";
        const QByteArray paragraph = QStringLiteral("<p>Абзац большой книги %1</p>\n").toUtf8();
        for (int i = 0; bytes.size() < 20 * 1024 * 1024; ++i) {
            bytes += QByteArray(paragraph).replace("%1", QByteArray::number(i)) + QByteArray(100, ' ');
        }
        return bytes + "</body></FictionBook>";
    }
    Q_INVOKABLE QByteArray json() const { return "{\"b\":1,\"a\":{\"c\":[true,null]}}"; }
    Q_INVOKABLE QByteArray longLine() const { return QByteArray(10000, 'x'); }
    // "1" to `count`, one a line.
    Q_INVOKABLE QByteArray numberedLines(int count) const {
        QByteArray text;
        for (int line = 1; line <= count; ++line) {
            text += QByteArray::number(line) + '\n';
        }
        return text;
    }
    // About 20 MB of numbered lines ending in "последняя строка" without a final break.
    Q_INVOKABLE QByteArray largeText() const {
        QByteArray bytes;
        const QByteArray line = QStringLiteral(" строка текста lorem ipsum dolor sit amet\r\n").toUtf8();
        for (int i = 0; bytes.size() < 20 * 1024 * 1024; ++i) {
            bytes += QByteArray::number(i) + line;
        }
        return bytes + QStringLiteral("последняя строка").toUtf8();
    }
    Q_INVOKABLE QByteArray binary() const { return QByteArray::fromHex("89504e470d0a1a0a0000000d49484452"); }
};

class Setup : public QObject {
    Q_OBJECT

public slots:
    void applicationAvailable() {
        m_scope = m_quick.createScope();
        qmlRegisterSingletonInstance("TavrinContentTest", 1, 0, "ContentFixtures", &m_fixtures);
    }

    void qmlEngineAvailable(QQmlEngine *engine) { m_quick.prepareEngine(*engine); }

    void cleanupTestCase() { m_scope.reset(); }

private:
    tavrin::test::QuickTestSetup m_quick;
    ContentFixtures m_fixtures;
    std::unique_ptr<tavrin::AppScope> m_scope;
};

QUICK_TEST_MAIN_WITH_SETUP(tst_content_views, Setup)
#include "tst_content_views.moc"
