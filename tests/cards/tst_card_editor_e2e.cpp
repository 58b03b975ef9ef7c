// Qt Quick tests of the card editor, the card page and its notes against the local backend (behind
// a relay that can cut the card inserts) and a loopback web page: the application scope, the real
// card list and the real views.

#include "app/app_scope.h"
#include "app/theme/theme_notifiers.h"
#include "backend_proxy.h"
#include "backend_test_support.h"
#include "common/describe_error.h"
#include "data/cards/card_list_notifier.h"
#include "data/cards/card_repository.h"
#include "data/data_providers.h"
#include "platform/backend/backend_client.h"
#include "support/loopback_http_server.h"
#include "support/quick_test_setup.h"
#include "support/run_to_end.h"
#include "support/signed_up_client.h"
#include "test_account.h"

#include <QAbstractItemModel>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>
#include <memory>

// Imports the statically linked QML plugins, so the QML test files can import the theme, common,
// app and card modules.
Q_IMPORT_QML_PLUGIN(Tavrin_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Tavrin_CommonPlugin)
Q_IMPORT_QML_PLUGIN(Tavrin_AppCorePlugin)
Q_IMPORT_QML_PLUGIN(Tavrin_AppPlugin)
Q_IMPORT_QML_PLUGIN(Tavrin_CardsCorePlugin)
Q_IMPORT_QML_PLUGIN(Tavrin_CardsPlugin)

using namespace tavrin;
using namespace tavrin::test;
using Json = nlohmann::ordered_json;

namespace {

// Served at /article by the loopback server. Its title, description and og:image give the editor
// metadata to fetch, and the relative og:image resolves to /cover.png on the same server.
const QByteArray kArticle = QByteArrayLiteral(R"(<!doctype html><html><head>
<meta charset="utf-8"><title>Статья о Qt</title>
<meta name="description" content="Короткое описание статьи">
<meta property="og:image" content="/cover.png">
</head><body><article><h1>Статья о Qt</h1>
<p>Первый абзац статьи о Qt Quick и о том, как строить интерфейсы на QML быстро и аккуратно.</p>
<p>Второй абзац: сигналы, свойства, привязки и модели данных для больших списков карточек.</p>
</article></body></html>)");

// A 1×1 PNG, so the cover preview has a picture to show.
const QByteArray kPng = QByteArray::fromBase64(
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==");

// Counts every call through the shared counter and appends one fixed tag, so QML tests can see
// both that the hook ran and its effect on the saved card.
QCoro::Task<Card> countingHook(std::shared_ptr<int> calls, Card card) {
    ++*calls;
    card.tags.push_back("по-правилу");
    co_return card;
}

} // namespace

// What the QML tests ask of the backend beyond what the views show.
class EditorBackend : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString pageUrl READ pageUrl CONSTANT)
    Q_PROPERTY(int hookCalls READ hookCalls CONSTANT)
    Q_PROPERTY(QString noConnection READ noConnection CONSTANT)
    // Where screenshots go (TAVRIN_SHOTS_DIR); empty: none are taken.
    Q_PROPERTY(QString shotsDir READ shotsDir CONSTANT)

public:
    // Holds references to the scope, proxy and page server, which Setup owns, so this object must
    // be destroyed first. Setup resets it before them in cleanupTestCase.
    EditorBackend(AppScope &scope, LocalBackend backend, BackendProxy &proxy, LoopbackHttpServer &pages,
                  std::shared_ptr<int> calls)
        : m_scope(scope)
        , m_localBackend(std::move(backend))
        , m_proxy(proxy)
        , m_pages(pages)
        , m_calls(std::move(calls)) {}

    QString pageUrl() const { return m_pages.url(QStringLiteral("/article")).toString(); }
    // The property is CONSTANT and has no notify signal, so bindings never update. Tests have to
    // read the property again to see new calls.
    int hookCalls() const { return *m_calls; }
    QString noConnection() const { return noConnectionMessage(); }
    QString shotsDir() const { return qEnvironmentVariable("TAVRIN_SHOTS_DIR"); }

    Q_INVOKABLE void setDark(bool dark) {
        m_scope.themeMode().setThemeMode(dark ? ThemeModeNotifier::Dark : ThemeModeNotifier::Light);
    }

    // Saves the window of `item` as <shotsDir>/<name>.png.
    Q_INVOKABLE bool shoot(QQuickItem *item, const QString &name) const {
        // Returns false without saving when there is no window or no shots directory, so outside
        // screenshot runs this does nothing.
        if (!item || !item->window() || shotsDir().isEmpty()) {
            return false;
        }
        return item->window()->grabWindow().save(shotsDir() + QLatin1Char('/') + name +
                                                 QStringLiteral(".png"));
    }

    // The card inserts fail as with a stopped backend, or go through again.
    Q_INVOKABLE void cutCardInserts(bool cut) {
        // Clearing first means a call with false removes the cut, and repeated calls with true
        // leave a single rule.
        m_proxy.clearRules();
        if (cut) {
            m_proxy.addRule(
                {QByteArrayLiteral("POST /rest/v1/bookmarks"), std::chrono::milliseconds(0), true});
        }
    }

    // Whether the backend holds the card's archived text.
    Q_INVOKABLE bool hasArchive(const QString &id) const {
        // Fetches the card through the repository and waits for the result. True needs a found
        // card with a cache time and non-empty full text.
        const auto card = runToEnd(m_scope.data().cardRepository().fetchCard(id.toStdString()));
        return card.value && *card.value && (*card.value)->cachedAt &&
               !(*card.value)->fullText.value_or("").empty();
    }

    // A card of another user in a collection shared with the signed-in user as `role`; its id,
    // empty on failure.
    Q_INVOKABLE QString sharedCard(const QString &role) {
        // A failure at any step (owner account, collection, card, invite or accept) is caught and
        // turned into an empty id instead of propagating into QML.
        try {
            // m_owners keeps each owner account until this object is destroyed.
            m_owners.push_back(TestAccount::create(m_localBackend, QStringLiteral("card-owner")));
            TestAccount &owner = *m_owners.back();
            const std::string collection = owner.insertCollection("Общая");
            Json rows = Json::array({cardRow(0, "Чужая карточка")});
            rows[0]["collection_id"] = collection;
            const std::string card = owner.insertCards(rows).front();
            // The owner creates an invite to the collection with the requested role, valid for one
            // day.
            const auto token =
                runToEnd(owner.client()
                             .rpc(QStringLiteral("create_invite_link"), Json{{"p_collection_id", collection},
                                                                             {"p_role", role.toStdString()},
                                                                             {"p_ttl_days", 1}})
                             .execute());
            if (!token.value || !token.value->is_string()) {
                throw std::runtime_error("invite: " + token.error);
            }
            // The invite is accepted through the scope's own client, which reaches the backend
            // through the proxy, so the signed-in test user joins the collection.
            const auto joined = runToEnd(
                m_scope.backend()
                    .rpc(QStringLiteral("accept_invite"), Json{{"p_token", token.value->get<std::string>()}})
                    .execute());
            if (!joined.value) {
                throw std::runtime_error("accept: " + joined.error);
            }
            return QString::fromStdString(card);
        } catch (const std::exception &e) {
            qWarning("sharedCard: %s", e.what());
            return {};
        }
    }

    // Collects one role's value from every row of a model, finding the role by its name. An
    // unknown role gives key -1 and so invalid values. An object that is not a model gives an
    // empty list.
    Q_INVOKABLE QVariantList column(QObject *model, const QString &role) const {
        QVariantList values;
        auto *items = qobject_cast<QAbstractItemModel *>(model);
        if (!items) {
            return values;
        }
        const int key = items->roleNames().key(role.toUtf8(), -1);
        for (int row = 0; row < items->rowCount(); ++row) {
            values.append(items->data(items->index(row, 0), key));
        }
        return values;
    }

private:
    AppScope &m_scope;
    LocalBackend m_localBackend;
    std::vector<std::unique_ptr<TestAccount>> m_owners;
    BackendProxy &m_proxy;
    LoopbackHttpServer &m_pages;
    std::shared_ptr<int> m_calls;
};

class Setup : public QObject {
    Q_OBJECT

public slots:
    // Runs once before the QML engine exists. The scope's client reaches the backend only through
    // the proxy, which lets cutCardInserts fail its requests. Signing up through that client means
    // the QML tests start signed in.
    void applicationAvailable() {
        const LocalBackend backend = LocalBackend::fromEnvironment();
        m_proxy = std::make_unique<BackendProxy>(backend.config.baseUrl);
        BackendConfig config = backend.config;
        config.baseUrl = m_proxy->url();
        m_scope = m_quick.createScope(config);
        BackendClient &client = m_scope->backend();
        tavrin::test::initializeAndSignUp(client, uniqueEmail(QStringLiteral("card-editor")));
        m_pages = std::make_unique<LoopbackHttpServer>();
        m_pages->setRoute("/article", ScriptedResponse::page(kArticle));
        m_pages->setRoute("/cover.png", ScriptedResponse::page(kPng, QByteArrayLiteral("image/png")));
        // The auto-tag step of adding a card; the rules it applies are the organisation's.
        CardListNotifier &list = m_scope->data().cardList();
        // The current hooks are copied, and only prepareNewCard is replaced, so the list keeps the
        // other hooks it already had.
        CardListNotifier::Hooks hooks = list.hooks();
        hooks.prepareNewCard = [calls = m_calls](Card card) { return countingHook(calls, std::move(card)); };
        list.setHooks(std::move(hooks));
        m_backend = std::make_unique<EditorBackend>(*m_scope, backend, *m_proxy, *m_pages, m_calls);
        // Setup owns the instance, not the engine. It is registered only after the scope, pages
        // and proxy exist, so its properties are ready when QML first reads them.
        qmlRegisterSingletonInstance("TavrinEditorTest", 1, 0, "EditorBackend", m_backend.get());
    }

    void qmlEngineAvailable(QQmlEngine *engine) { m_quick.prepareEngine(*engine); }

    // Teardown runs in order of dependence: EditorBackend holds references to the others, and the
    // scope's client talks through the proxy.
    void cleanupTestCase() {
        m_backend.reset();
        m_scope.reset();
        m_pages.reset();
        m_proxy.reset();
    }

private:
    QuickTestSetup m_quick;
    // Created with Setup, so the hook and EditorBackend share one counter.
    std::shared_ptr<int> m_calls = std::make_shared<int>(0);
    std::unique_ptr<BackendProxy> m_proxy;
    std::unique_ptr<LoopbackHttpServer> m_pages;
    std::unique_ptr<AppScope> m_scope;
    std::unique_ptr<EditorBackend> m_backend;
};

QUICK_TEST_MAIN_WITH_SETUP(tst_card_editor_e2e, Setup)
#include "tst_card_editor_e2e.moc"
