// Qt Quick tests of the collection dialog, the collection page (as owner and as viewer), the share
// dialog, the invite page and the public page against the local backend. With
// TAVRIN_SCREENSHOTS set the tests also save pictures of the views there (TAVRIN_DARK=1 for the
// dark theme, TAVRIN_WIDTH for the window width).

#include "app/app_qml_plugins.h"
#include "app/app_scope.h"
#include "backend_test_support.h"
#include "data/data_providers.h"
#include "platform/backend/backend_client.h"
#include "platform/backend/rest_builder.h"
#include "support/quick_test_setup.h"
#include "support/run_to_end.h"
#include "support/signed_up_client.h"
#include "test_account.h"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>
#include <memory>

using Json = nlohmann::ordered_json;
using tavrin::test::runToEnd;

// QML reaches this object as the SharingBackend singleton of TavrinSharingTest 1.0. Setup fills
// its CONSTANT properties before registering it, and slugOf reads the backend synchronously
// whenever QML calls it.
class SharingUiBackend : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString screenshots MEMBER screenshots CONSTANT)
    Q_PROPERTY(int width MEMBER width CONSTANT)
    Q_PROPERTY(QString ownId MEMBER ownId CONSTANT)
    Q_PROPERTY(QString sharedId MEMBER sharedId CONSTANT)
    Q_PROPERTY(QString inviteToken MEMBER inviteToken CONSTANT)

public:
    // Only a reference is kept. The client belongs to Setup's AppScope, and cleanupTestCase
    // destroys this object before that scope.
    explicit SharingUiBackend(tavrin::BackendClient &client)
        : m_client(client) {}

    // The public slug of one of the user's collections, or "".
    Q_INVOKABLE QString slugOf(const QString &collectionId) const {
        // runToEnd blocks until the request ends. The query filters by id and asks single() for
        // exactly one row.
        const auto row = runToEnd(m_client.from(QStringLiteral("collections"))
                                      .select(QStringLiteral("public_slug"))
                                      .eq(QStringLiteral("id"), tavrin::rest::FilterValue(collectionId))
                                      .single());
        // A failed query and a null slug both give an empty string, so QML cannot tell the two
        // apart.
        if (!row.value || row.value->at("public_slug").is_null()) {
            return {};
        }
        return QString::fromStdString(row.value->at("public_slug").get<std::string>());
    }

    // An empty value means no screenshots are saved.
    QString screenshots = qEnvironmentVariable("TAVRIN_SCREENSHOTS");
    // qEnvironmentVariableIntValue gives 0 for an unset or non-numeric variable, so anything not
    // above zero falls back to 900.
    int width = qEnvironmentVariableIntValue("TAVRIN_WIDTH") > 0
                    ? qEnvironmentVariableIntValue("TAVRIN_WIDTH")
                    : 900;
    // Filled by Setup::applicationAvailable once the collections exist.
    QString ownId;
    QString sharedId;
    QString inviteToken;

private:
    tavrin::BackendClient &m_client;
};

namespace {

// Three bookmark rows for the given user and collection, each carrying user_id, collection_id,
// title and url; the second title holds literal markup tags.
Json cards(const std::string &userId, const std::string &collectionId) {
    Json rows = Json::array();
    const std::vector<std::pair<std::string, std::string>> items{
        {"Как устроены общие коллекции", "https://docs.example.test/sharing"},
        {"Заметки о чтении <b>без разметки</b>", "https://blog.example.test/reading"},
        {"Большой обзор редакторов", "https://news.example.test/editors"},
    };
    for (const auto &[title, url] : items) {
        rows.push_back(
            Json{{"user_id", userId}, {"collection_id", collectionId}, {"title", title}, {"url", url}});
    }
    return rows;
}

// Inserts one collection with a fixed description and returns its generated id. Any failure stops
// the whole run with qFatal, because no test can run without it.
std::string insertCollection(tavrin::BackendClient &client, const std::string &userId,
                             const std::string &name, const std::string &color) {
    const auto row = runToEnd(client.from(QStringLiteral("collections"))
                                  .insert(Json{{"user_id", userId},
                                               {"name", name},
                                               {"color", color},
                                               {"description", "Статьи, которыми делимся с командой"}})
                                  .select(QStringLiteral("id"))
                                  .single());
    if (!row.value) {
        qFatal("collection: %s", row.error.c_str());
    }
    return row.value->at("id").get<std::string>();
}

} // namespace

class Setup : public QObject {
    Q_OBJECT

public slots:
    // Runs before any QML engine exists. It signs up a fresh user under a unique email and gives
    // that user one collection with three cards. A second account then makes its own collection
    // with cards, invites the first user by email as viewer and creates an editor invite link
    // valid for 7 days. The singleton is registered last, so QML sees every CONSTANT property
    // already filled.
    void applicationAvailable() {
        m_local = tavrin::test::LocalBackend::fromEnvironment();
        m_quick.storeDarkThemeOnRequest();
        m_scope = m_quick.createScope(m_local.config);
        tavrin::BackendClient &client = m_scope->backend();
        const QString email = tavrin::test::uniqueEmail(QStringLiteral("sharing-ui"));
        const std::string me = tavrin::test::initializeAndSignUp(client, email);
        m_backend = std::make_unique<SharingUiBackend>(client);
        const std::string own = insertCollection(client, me, "Командное чтение", "#3b82f6");
        runToEnd(client.from(QStringLiteral("bookmarks")).insert(cards(me, own), true).execute());
        m_backend->ownId = QString::fromStdString(own);

        // Someone else's collection, shared with this user as viewer, and an invite link to it.
        m_other = tavrin::test::TestAccount::create(m_local, QStringLiteral("sharing-ui-owner"));
        tavrin::BackendClient &other = m_other->client();
        const std::string shared =
            insertCollection(other, m_other->userId().toStdString(), "Подборка коллеги", "#ec4899");
        runToEnd(other.from(QStringLiteral("bookmarks"))
                     .insert(cards(m_other->userId().toStdString(), shared), true)
                     .execute());
        const auto invited =
            runToEnd(other
                         .rpc(QStringLiteral("invite_collaborator"), Json{{"p_collection_id", shared},
                                                                          {"p_email", email.toStdString()},
                                                                          {"p_role", "viewer"}})
                         .execute());
        if (!invited.value) {
            qFatal("invite: %s", invited.error.c_str());
        }
        const auto token =
            runToEnd(other
                         .rpc(QStringLiteral("create_invite_link"),
                              Json{{"p_collection_id", shared}, {"p_role", "editor"}, {"p_ttl_days", 7}})
                         .execute());
        if (!token.value) {
            qFatal("invite link: %s", token.error.c_str());
        }
        m_backend->sharedId = QString::fromStdString(shared);
        // The invite-link call returns the token as a bare JSON string.
        m_backend->inviteToken = QString::fromStdString(token.value->get<std::string>());
        qmlRegisterSingletonInstance("TavrinSharingTest", 1, 0, "SharingBackend", m_backend.get());
    }

    void qmlEngineAvailable(QQmlEngine *engine) { m_quick.prepareEngine(*engine); }

    // The order matters: m_backend refers to the client owned by m_scope, so it goes first.
    void cleanupTestCase() {
        m_backend.reset();
        m_scope.reset();
        m_other.reset();
    }

private:
    tavrin::test::QuickTestSetup m_quick;
    tavrin::test::LocalBackend m_local;
    std::unique_ptr<tavrin::AppScope> m_scope;
    std::unique_ptr<tavrin::test::TestAccount> m_other;
    std::unique_ptr<SharingUiBackend> m_backend;
};

QUICK_TEST_MAIN_WITH_SETUP(tst_sharing_ui_e2e, Setup)
#include "tst_sharing_ui_e2e.moc"
