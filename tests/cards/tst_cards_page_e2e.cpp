// Qt Quick tests of the card list page against the local backend: a signed-in application scope
// with an account of seeded cards, the real card list and the real views.

#include "app/app_qml_plugins.h"
#include "app/app_scope.h"
#include "app/router/router.h"
#include "backend_test_support.h"
#include "card_fixtures.h"
#include "data/cards/card_list_model.h"
#include "platform/backend/backend_client.h"
#include "platform/backend/rest_builder.h"
#include "support/quick_test_setup.h"
#include "support/run_to_end.h"
#include "support/signed_up_client.h"

#include <QAbstractItemModel>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>
#include <memory>

using Json = nlohmann::ordered_json;
using tavrin::test::runToEnd;

namespace {

// This is the number of cards seeded for the account, exposed to QML as `seeded`. Of the 120
// cards, 12 are notes, 18 are favourites and 24 are in the collection.
constexpr int kSeededCards = 120;

// Card i: created i seconds before the first (so newest first is 0, 1, 2, ...); every tenth a
// note, every seventh a favourite, every fifth in a collection.
Json seededRow(int i, const std::string &userId, const std::string &collectionId) {
    // Addresses spread over six hosts through i % 6, and every third card carries the same four
    // tags.
    Json row{{"user_id", userId},
             {"title", "Карточка " + std::to_string(i)},
             {"url", "https://site" + std::to_string(i % 6) + ".test/" + std::to_string(i)},
             {"created_at", tavrin::formatDateTime(tavrin::DateTime::fromMillisecondsSinceEpoch(
                                1'704'067'200'000 - i * 1000LL, true))},
             {"is_favorite", i % 7 == 0},
             {"tags", i % 3 == 0 ? Json::array({"qt", "qml", "c++", "ui"}) : Json::array()}};
    // Indices 9, 19, … 119 become notes: they lose the address and title and carry a description
    // instead.
    if (i % 10 == 9) {
        row["type"] = "note";
        row["url"] = "";
        row["title"] = "";
        row["description"] = "Заметка " + std::to_string(i);
    }
    // Indices 0, 5, … 115 reference the single collection created in setup.
    if (i % 5 == 0) {
        row["collection_id"] = collectionId;
    }
    return row;
}

} // namespace

// What the QML tests ask of the backend and of models beyond what the views show.
class CardsBackend : public QObject {
    Q_OBJECT
    Q_PROPERTY(int seeded READ seeded CONSTANT)

public:
    // Only a reference is held, so the client must outlive this object; Setup resets this object
    // before the scope that owns the client.
    explicit CardsBackend(tavrin::BackendClient &client)
        : m_client(client) {}

    int seeded() const { return kSeededCards; }

    // One role of every row of a list model.
    Q_INVOKABLE QVariantList column(QObject *model, const QString &role) const {
        QVariantList values;
        auto *items = qobject_cast<QAbstractItemModel *>(model);
        if (!items) {
            return values;
        }
        // An unknown role name maps to -1, which is passed to data() as is.
        const int key = items->roleNames().key(role.toUtf8(), -1);
        for (int row = 0; row < items->rowCount(); ++row) {
            values.append(items->data(items->index(row, 0), key));
        }
        return values;
    }

    // The manual order the backend holds for a card, or -1.
    Q_INVOKABLE int sortOrderOf(const QString &id) const {
        // runToEnd waits for the request to finish and gives a result carrying either a value or
        // an error text.
        const auto rows = runToEnd(m_client.from(QStringLiteral("bookmarks"))
                                       .select(QStringLiteral("id,sort_order"))
                                       .eq(QStringLiteral("id"), tavrin::rest::FilterValue(id))
                                       .execute());
        // -1 also covers a failed request and an id that matches no row or several rows.
        if (!rows.value || !rows.value->is_array() || rows.value->size() != 1) {
            return -1;
        }
        // at() and get<int>() throw if the row lacks sort_order or holds a non-number there.
        return rows.value->at(0).at("sort_order").get<int>();
    }

    // Whether the card is in the trash on the backend.
    Q_INVOKABLE bool isTrashed(const QString &id) const {
        const auto rows = runToEnd(m_client.from(QStringLiteral("bookmarks"))
                                       .select(QStringLiteral("id,deleted_at"))
                                       .eq(QStringLiteral("id"), tavrin::rest::FilterValue(id))
                                       .execute());
        // A failed request or a missing row reads as not trashed; a trashed card is one whose
        // deleted_at is not null.
        return rows.value && rows.value->is_array() && rows.value->size() == 1 &&
               !rows.value->at(0).at("deleted_at").is_null();
    }

private:
    tavrin::BackendClient &m_client;
};

class Setup : public QObject {
    Q_OBJECT

public slots:
    // Runs once the application exists and before any QML engine is created. It creates the scope,
    // signs up a fresh account under a unique address, creates one collection and seeds the cards,
    // and qFatal ends the whole run if any step fails.
    void applicationAvailable() {
        const tavrin::test::LocalBackend backend = tavrin::test::LocalBackend::fromEnvironment();
        m_scope = m_quick.createScope(backend.config);
        tavrin::BackendClient &client = m_scope->backend();
        const std::string userId = tavrin::test::initializeAndSignUp(
            client, tavrin::test::uniqueEmail(QStringLiteral("cards-page")));
        const auto collection = runToEnd(client.from(QStringLiteral("collections"))
                                             .insert(Json{{"user_id", userId}, {"name", "Коллекция"}}, true)
                                             .select(QStringLiteral("id"))
                                             .execute());
        if (!collection.value || !collection.value->is_array() || collection.value->empty()) {
            qFatal("collection: %s", collection.error.c_str());
        }
        // The collection id is read before seeding because every fifth seeded row references it.
        const std::string collectionId = collection.value->at(0).at("id").get<std::string>();
        Json rows = Json::array();
        for (int i = 0; i < kSeededCards; ++i) {
            rows.push_back(seededRow(i, userId, collectionId));
        }
        const auto inserted = runToEnd(client.from(QStringLiteral("bookmarks"))
                                           .insert(rows, true)
                                           .select(QStringLiteral("id"))
                                           .execute());
        // Checking the count of returned ids confirms that every seeded row was inserted.
        if (!inserted.value || inserted.value->size() != static_cast<std::size_t>(kSeededCards)) {
            qFatal("seeding: %s", inserted.error.c_str());
        }
        m_backend = std::make_unique<CardsBackend>(client);
        // Both singletons are registered as instances owned by this object, under the
        // TavrinCardsTest 1.0 import.
        qmlRegisterSingletonInstance("TavrinCardsTest", 1, 0, "CardsBackend", m_backend.get());
        qmlRegisterSingletonInstance("TavrinCardsTest", 1, 0, "CardFixtures", &m_fixtures);
    }

    // Runs for each engine the QML tests create, so every engine is prepared the same way.
    void qmlEngineAvailable(QQmlEngine *engine) { m_quick.prepareEngine(*engine); }

    // The CardsBackend goes first because it holds a reference to the client inside the scope.
    void cleanupTestCase() {
        m_backend.reset();
        m_scope.reset();
    }

private:
    // Declared first, so destroyed after the scope and singletons below.
    tavrin::test::QuickTestSetup m_quick;
    tavrin::test::CardFixtures m_fixtures;
    std::unique_ptr<tavrin::AppScope> m_scope;
    std::unique_ptr<CardsBackend> m_backend;
};

QUICK_TEST_MAIN_WITH_SETUP(tst_cards_page_e2e, Setup)
#include "tst_cards_page_e2e.moc"
