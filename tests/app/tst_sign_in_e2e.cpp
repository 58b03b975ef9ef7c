// The sign-in and registration screens against the local backend: typed into, pressed, and
// followed to where the user was going.

#include "app/app_scope.h"
#include "backend_test_support.h"
#include "platform/backend/backend_client.h"
#include "support/run_to_end.h"

#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>
#include <memory>

Q_IMPORT_QML_PLUGIN(Tavrin_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Tavrin_CommonPlugin)
Q_IMPORT_QML_PLUGIN(Tavrin_DataPlugin)
Q_IMPORT_QML_PLUGIN(Tavrin_AppCorePlugin)
Q_IMPORT_QML_PLUGIN(Tavrin_AppPlugin)
Q_IMPORT_QML_PLUGIN(Tavrin_CardsCorePlugin)
Q_IMPORT_QML_PLUGIN(Tavrin_CardsPlugin)
Q_IMPORT_QML_PLUGIN(Tavrin_ContentCorePlugin)
Q_IMPORT_QML_PLUGIN(Tavrin_ContentPlugin)

using tavrin::test::runToEnd;

// An account made before the screens are shown, and a way to end the session between tests.
class SignInBackend : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString email MEMBER email CONSTANT)
    Q_PROPERTY(QString password MEMBER password CONSTANT)

public:
    explicit SignInBackend(tavrin::BackendClient &client)
        : m_client(client) {}

    QString email;
    QString password = QStringLiteral("secret-pass-1");

    Q_INVOKABLE QString freshEmail() const { return tavrin::test::uniqueEmail(QStringLiteral("register")); }
    Q_INVOKABLE bool hasSession() const { return m_client.hasSession(); }
    Q_INVOKABLE void signOut() { tavrin::test::runTask(m_client.auth().signOut()); }

private:
    tavrin::BackendClient &m_client;
};

class Setup : public QObject {
    Q_OBJECT

public slots:
    void applicationAvailable() {
        const tavrin::test::LocalBackend backend = tavrin::test::LocalBackend::fromEnvironment();
        m_scope = std::make_unique<tavrin::AppScope>(
            tavrin::AppScope::Options{m_dir.filePath(QStringLiteral("prefs.ini")), backend.config});
        tavrin::BackendClient &client = m_scope->backend();
        if (const std::string failure = tavrin::test::runTask(client.initialize()); !failure.empty()) {
            qFatal("initialize: %s", failure.c_str());
        }
        m_backend = std::make_unique<SignInBackend>(client);
        m_backend->email = tavrin::test::uniqueEmail(QStringLiteral("sign-in"));
        const auto signedUp = runToEnd(client.auth().signUp(m_backend->email, m_backend->password));
        if (!signedUp.value || !signedUp.value->session) {
            qFatal("sign-up: %s", signedUp.error.c_str());
        }
        m_backend->signOut();
        qmlRegisterSingletonInstance("TavrinSignInTest", 1, 0, "SignInBackend", m_backend.get());
    }

    void qmlEngineAvailable(QQmlEngine *engine) { engine->addImportPath(QStringLiteral("qrc:/qt/qml")); }

    void cleanupTestCase() {
        m_backend.reset();
        m_scope.reset();
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<tavrin::AppScope> m_scope;
    std::unique_ptr<SignInBackend> m_backend;
};

QUICK_TEST_MAIN_WITH_SETUP(tst_sign_in_e2e, Setup)
#include "tst_sign_in_e2e.moc"
