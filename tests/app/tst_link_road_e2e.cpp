// The road of a shared link from one user to another against the local backend: A makes an
// invite link, B starts the application with it while one instance already runs (the real
// executable hands the link over and ends), signs in on the invite page, accepts and sees the
// collection.

#include "app/app_qml_plugins.h"
#include "app/app_scope.h"
#include "app/links/incoming_link.h"
#include "app/links/single_instance.h"
#include "backend_test_support.h"
#include "data/sharing/sharing_rules.h"
#include "platform/backend/backend_client.h"
#include "support/quick_test_setup.h"
#include "support/run_to_end.h"
#include "support/signed_up_client.h"
#include "test_account.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>
#include <memory>

using Json = nlohmann::ordered_json;
using tavrin::test::runToEnd;

class LinkRoad : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString link MEMBER link CONSTANT)
    Q_PROPERTY(QString token MEMBER token CONSTANT)
    Q_PROPERTY(QString email MEMBER email CONSTANT)
    Q_PROPERTY(QString password MEMBER password CONSTANT)
    Q_PROPERTY(QString collectionId MEMBER collectionId CONSTANT)
    Q_PROPERTY(QString collectionName MEMBER collectionName CONSTANT)
    // The exit status of the last second start; -1 while it runs.
    Q_PROPERTY(int secondStartExit READ secondStartExit NOTIFY secondStartExitChanged)

public:
    explicit LinkRoad(tavrin::BackendClient &client, QString preferencesFile)
        : m_client(client)
        , m_preferencesFile(std::move(preferencesFile)) {}

    QString link;
    QString token;
    QString email;
    QString password = QStringLiteral("secret-pass-1");
    QString collectionId;
    QString collectionName = QStringLiteral("Подборка Анны");

    int secondStartExit() const { return m_exit; }

    // Starts the application's executable with `argument` as a later start on this test's
    // preferences: it finds the running instance (this test) and hands the link to it.
    Q_INVOKABLE void startAgainWith(const QString &argument) {
        m_exit = -1;
        emit secondStartExitChanged();
        auto *process = new QProcess(this);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TAVRIN_PREFERENCES_FILE"), m_preferencesFile);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process->setProcessEnvironment(environment);
        process->setProcessChannelMode(QProcess::ForwardedChannels);
        connect(process, &QProcess::finished, this, [this, process](int code, QProcess::ExitStatus status) {
            m_exit = status == QProcess::NormalExit ? code : 255;
            emit secondStartExitChanged();
            process->deleteLater();
        });
        process->start(QStringLiteral(TAVRIN_EXECUTABLE), {argument});
    }

    Q_INVOKABLE bool hasSession() const { return m_client.hasSession(); }

signals:
    void secondStartExitChanged();

private:
    tavrin::BackendClient &m_client;
    QString m_preferencesFile;
    int m_exit = -1;
};

class Setup : public QObject {
    Q_OBJECT

public slots:
    void applicationAvailable() {
        m_local = tavrin::test::LocalBackend::fromEnvironment();
        if (m_local.config.publicSiteBase.isEmpty()) {
            qFatal("the local backend hands no public site base to the application");
        }
        m_scope = m_quick.createScope(m_local.config);
        tavrin::BackendClient &client = m_scope->backend();
        m_road = std::make_unique<LinkRoad>(client, m_quick.preferencesFile());
        // B: an account that is signed out when the link comes.
        m_road->email = tavrin::test::uniqueEmail(QStringLiteral("link-road-b"));
        tavrin::test::initializeAndSignUp(client, m_road->email, m_road->password);
        tavrin::test::runTask(client.auth().signOut());

        // A: a collection with a card and an invite link to it.
        m_owner = tavrin::test::TestAccount::create(m_local, QStringLiteral("link-road-a"));
        const std::string collection = m_owner->insertCollection(m_road->collectionName.toStdString());
        m_owner->insertCards(Json::array({Json{{"collection_id", collection},
                                               {"title", "Статья для Бориса"},
                                               {"url", "https://docs.example.test/for-b"}}}));
        const auto token =
            runToEnd(m_owner->client()
                         .rpc(QStringLiteral("create_invite_link"),
                              Json{{"p_collection_id", collection}, {"p_role", "viewer"}, {"p_ttl_days", 7}})
                         .execute());
        if (!token.value) {
            qFatal("invite link: %s", token.error.c_str());
        }
        m_road->collectionId = QString::fromStdString(collection);
        m_road->token = QString::fromStdString(token.value->get<std::string>());
        // The link as the share dialog shows and copies it.
        m_road->link = tavrin::inviteLinkUrl(m_local.config.publicSiteBase, m_road->token);

        // This test is the running instance.
        m_instance = std::make_unique<tavrin::SingleInstance>(
            tavrin::SingleInstance::nameFor(m_quick.preferencesFile()));
        const QUrl siteBase = m_local.config.publicSiteBase;
        QObject::connect(m_instance.get(), &tavrin::SingleInstance::received, m_scope.get(),
                         [scope = m_scope.get(), siteBase](const QString &link) {
                             tavrin::openIncomingLink(link, siteBase, scope->router(), scope->snackBars());
                         });
        if (!m_instance->listen()) {
            qFatal("the running instance cannot listen");
        }
        qmlRegisterSingletonInstance("TavrinLinkRoadTest", 1, 0, "LinkRoad", m_road.get());
    }

    void qmlEngineAvailable(QQmlEngine *engine) { m_quick.prepareEngine(*engine); }

    void cleanupTestCase() {
        m_instance.reset();
        m_road.reset();
        m_scope.reset();
        m_owner.reset();
    }

private:
    tavrin::test::QuickTestSetup m_quick;
    tavrin::test::LocalBackend m_local;
    std::unique_ptr<tavrin::AppScope> m_scope;
    std::unique_ptr<tavrin::test::TestAccount> m_owner;
    std::unique_ptr<LinkRoad> m_road;
    std::unique_ptr<tavrin::SingleInstance> m_instance;
};

QUICK_TEST_MAIN_WITH_SETUP(tst_link_road_e2e, Setup)
#include "tst_link_road_e2e.moc"
