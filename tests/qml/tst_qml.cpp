// Qt Quick tests: the QML components and views, offscreen, inside a real application scope.

#include "app/app_qml_plugins.h"
#include "app/app_scope.h"
#include "app/router/router.h"
#include "card_fixtures.h"
#include "support/quick_test_setup.h"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>
#include <memory>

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
        m_quick.storePreference(QStringLiteral("accent_index"), 2);
        m_quick.storePreference(QStringLiteral("theme_mode"), 2);
        m_scope = m_quick.createScope();
        m_scope->router().setSignedInQuery([this] { return m_session.signedIn; });
        qmlRegisterSingletonInstance("TavrinTest", 1, 0, "TestSession", &m_session);
        qmlRegisterSingletonInstance("TavrinTest", 1, 0, "CardFixtures", &m_cardFixtures);
    }

    void qmlEngineAvailable(QQmlEngine *engine) { m_quick.prepareEngine(*engine); }

    void cleanupTestCase() { m_scope.reset(); }

private:
    tavrin::test::QuickTestSetup m_quick;
    TestSession m_session;
    tavrin::test::CardFixtures m_cardFixtures;
    std::unique_ptr<tavrin::AppScope> m_scope;
};

QUICK_TEST_MAIN_WITH_SETUP(tst_qml, Setup)
#include "tst_qml.moc"
