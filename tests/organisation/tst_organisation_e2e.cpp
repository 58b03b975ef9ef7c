// Qt Quick tests of the collection tree, the menu's collections and the tags page against the
// local backend: a signed-in application scope, the real providers and the real views.

#include "app/app_qml_plugins.h"
#include "app/app_scope.h"
#include "app/router/router.h"
#include "backend_test_support.h"
#include "data/data_providers.h"
#include "platform/backend/backend_client.h"
#include "platform/backend/rest_builder.h"
#include "support/quick_test_setup.h"
#include "support/run_to_end.h"
#include "support/signed_up_client.h"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>
#include <memory>

using Json = nlohmann::ordered_json;
using tavrin::test::runToEnd;

// What the QML tests ask of the backend and of the providers beyond what the views show.
class OrganisationBackend : public QObject {
    Q_OBJECT

public:
    // Only a reference to the scope is kept, so the scope must outlive this object;
    // Setup::cleanupTestCase resets this object before the scope.
    OrganisationBackend(tavrin::AppScope &scope, std::string userId)
        : m_scope(scope)
        , m_userId(std::move(userId)) {}

    // Creates a collection through the collection list, as the edit dialog does; its id or "".
    Q_INVOKABLE QString createCollection(const QString &name, const QString &parentId) {
        // Only the name and an optional parent are set. An empty parentId leaves parentId unset.
        tavrin::Collection collection;
        collection.name = name.toStdString();
        if (!parentId.isEmpty()) {
            collection.parentId = parentId.toStdString();
        }
        const auto stored = runToEnd(m_scope.data().collectionList().createCollection(collection));
        // Empty text both when the call failed and when it returned no collection; only otherwise
        // is the id read.
        return stored.value && *stored.value ? QString::fromStdString((*stored.value)->id) : QString();
    }

    // A card of this user; its id.
    Q_INVOKABLE QString insertCard(const QString &title, const QStringList &tags) {
        // Written straight to the bookmarks table, not through the card list, with a fixed
        // address. The tags go in as a JSON array, which is empty when no tags are given.
        Json row{{"user_id", m_userId}, {"title", title.toStdString()}, {"url", "https://example.test/"}};
        Json tagList = Json::array();
        for (const QString &tag : tags) {
            tagList.push_back(tag.toStdString());
        }
        row["tags"] = tagList;
        const auto inserted = runToEnd(m_scope.backend()
                                           .from(QStringLiteral("bookmarks"))
                                           .insert(row)
                                           .select(QStringLiteral("id"))
                                           .single());
        // Empty text tells QML that the insert failed.
        return inserted.value ? QString::fromStdString(inserted.value->at("id").get<std::string>())
                              : QString();
    }

    // The collection the backend holds the card in, or "".
    Q_INVOKABLE QString collectionOf(const QString &cardId) const {
        const auto row = runToEnd(m_scope.backend()
                                      .from(QStringLiteral("bookmarks"))
                                      .select(QStringLiteral("collection_id"))
                                      .eq(QStringLiteral("id"), tavrin::rest::FilterValue(cardId))
                                      .single());
        // A failed read and a card with no collection both give empty text.
        if (!row.value || row.value->at("collection_id").is_null()) {
            return {};
        }
        return QString::fromStdString(row.value->at("collection_id").get<std::string>());
    }

    // The card's tags as the backend holds them.
    Q_INVOKABLE QStringList tagsOf(const QString &cardId) const {
        const auto row = runToEnd(m_scope.backend()
                                      .from(QStringLiteral("bookmarks"))
                                      .select(QStringLiteral("tags"))
                                      .eq(QStringLiteral("id"), tavrin::rest::FilterValue(cardId))
                                      .single());
        QStringList tags;
        if (row.value) {
            // The tags column is read as an array of strings; a failed read leaves the list empty.
            for (const auto &tag : row.value->at("tags")) {
                tags << QString::fromStdString(tag.get<std::string>());
            }
        }
        return tags;
    }

    // The tag filter the card list ends with.
    Q_INVOKABLE QStringList listTags() const {
        QStringList tags;
        for (const std::string &tag :
             m_scope.data().cardList().filter().tags.value_or(std::vector<std::string>{})) {
            tags << QString::fromStdString(tag);
        }
        return tags;
    }

    Q_INVOKABLE QString location() const { return m_scope.router().location(); }

private:
    tavrin::AppScope &m_scope;
    std::string m_userId;
};

class Setup : public QObject {
    Q_OBJECT

public slots:
    // Before QML loads, this builds the scope, signs up a new user with a unique address and
    // registers this test's backend object as a QML singleton. m_backend must stay alive for as
    // long as QML can reach it.
    void applicationAvailable() {
        const tavrin::test::LocalBackend backend = tavrin::test::LocalBackend::fromEnvironment();
        m_scope = m_quick.createScope(backend.config);
        tavrin::BackendClient &client = m_scope->backend();
        const std::string userId = tavrin::test::initializeAndSignUp(
            client, tavrin::test::uniqueEmail(QStringLiteral("organisation")));
        m_backend = std::make_unique<OrganisationBackend>(*m_scope, userId);
        qmlRegisterSingletonInstance("TavrinOrganisationTest", 1, 0, "OrganisationBackend", m_backend.get());
    }

    // Every QML engine the test creates is prepared by the same QuickTestSetup that built the
    // scope.
    void qmlEngineAvailable(QQmlEngine *engine) { m_quick.prepareEngine(*engine); }

    // The backend object goes first, because it holds a reference into the scope.
    void cleanupTestCase() {
        m_backend.reset();
        m_scope.reset();
    }

private:
    tavrin::test::QuickTestSetup m_quick;
    std::unique_ptr<tavrin::AppScope> m_scope;
    std::unique_ptr<OrganisationBackend> m_backend;
};

QUICK_TEST_MAIN_WITH_SETUP(tst_organisation_e2e, Setup)
#include "tst_organisation_e2e.moc"
