// Qt Quick tests: the QML components and views, offscreen, inside a real application scope.

#include "app/app_scope.h"
#include "app/router/router.h"
#include "card_fixtures.h"
#include "common/image_cache_factory.h"

#include <QQmlEngine>
#include <QSettings>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>
#include <memory>

Q_IMPORT_QML_PLUGIN(Tavrin_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Tavrin_CommonPlugin)
Q_IMPORT_QML_PLUGIN(Tavrin_AppCorePlugin)
Q_IMPORT_QML_PLUGIN(Tavrin_AppPlugin)
Q_IMPORT_QML_PLUGIN(Tavrin_CardsCorePlugin)
Q_IMPORT_QML_PLUGIN(Tavrin_CardsPlugin)
Q_IMPORT_QML_PLUGIN(Tavrin_ContentCorePlugin)
Q_IMPORT_QML_PLUGIN(Tavrin_ContentPlugin)

// Lets a test sign in and out without a backend; the end-to-end tests use the real one.
class TestSession : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool signedIn MEMBER signedIn NOTIFY signedInChanged)

public:
    bool signedIn = false;

signals:
    void signedInChanged();
};

class Setup : public QObject {
    Q_OBJECT

public slots:
    void applicationAvailable() {
        // accent 2 and dark mode stored before start: the root view must come up with them.
        const QString file = m_dir.filePath(QStringLiteral("prefs.ini"));
        {
            QSettings settings(file, QSettings::IniFormat);
            settings.setValue(QStringLiteral("accent_index"), 2);
            settings.setValue(QStringLiteral("theme_mode"), 2);
        }
        m_scope = std::make_unique<tavrin::AppScope>(tavrin::AppScope::Options{file});
        m_scope->router().setSignedInQuery([this] { return m_session.signedIn; });
        qmlRegisterSingletonInstance("TavrinTest", 1, 0, "TestSession", &m_session);
        qmlRegisterSingletonInstance("TavrinTest", 1, 0, "CardFixtures", &m_cardFixtures);
    }

    void qmlEngineAvailable(QQmlEngine *engine) {
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        tavrin::installImageCache(*engine, m_imageCache);
    }

    void cleanupTestCase() { m_scope.reset(); }

private:
    QTemporaryDir m_dir;
    tavrin::ImageCacheFactory m_imageCache{m_dir.filePath(QStringLiteral("image-cache"))};
    TestSession m_session;
    tavrin::test::CardFixtures m_cardFixtures;
    std::unique_ptr<tavrin::AppScope> m_scope;
};

QUICK_TEST_MAIN_WITH_SETUP(tst_qml, Setup)
#include "tst_qml.moc"
