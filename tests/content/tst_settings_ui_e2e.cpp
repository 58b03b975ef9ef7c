// The settings screen, the statistics screen and the auto-tag rule screens as Qt Quick tests
// against the local backend: every tile and switch of the settings screen is pressed. With
// TAVRIN_SCREENSHOTS set the tests also save pictures of the screens there (TAVRIN_DARK=1 for the
// dark theme, TAVRIN_WIDTH for the window width).

#include "app/app_qml_plugins.h"
#include "app/app_scope.h"
#include "backend_test_support.h"
#include "data/auth/auth_service.h"
#include "platform/backend/backend_client.h"
#include "support/quick_test_setup.h"
#include "support/run_to_end.h"

#include <QQmlEngine>
#include <QtQuickTest/quicktest.h>
#include <memory>

using Json = nlohmann::ordered_json;
using tavrin::test::runToEnd;

// Exposed to QML as the SettingsBackend singleton: it carries the screenshot folder, window width,
// signed-up email and seeded card count, and has calls that query the backend directly. It holds a
// reference to the scope's client, so it must not outlive the scope.
class SettingsUiBackend : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString screenshots MEMBER screenshots CONSTANT)
    Q_PROPERTY(int width MEMBER width CONSTANT)
    Q_PROPERTY(QString email MEMBER email CONSTANT)
    Q_PROPERTY(int liveCards MEMBER liveCards CONSTANT)

public:
    explicit SettingsUiBackend(tavrin::BackendClient &client)
        : m_client(client) {}

    Q_INVOKABLE bool signedIn() const { return m_client.hasSession(); }
    // How many live cards of the user carry the tag, as the backend has them.
    Q_INVOKABLE int cardsTagged(const QString &tag) const {
        const auto read = runToEnd(m_client.from(QStringLiteral("bookmarks"))
                                       .select(QStringLiteral("id"))
                                       .contains(QStringLiteral("tags"), {tag})
                                       .is(QStringLiteral("deleted_at"), tavrin::rest::IsValue::Null)
                                       .execute());
        // -1 marks a failed read, so it cannot be mistaken for no tagged cards. The deleted_at
        // null filter leaves out deleted cards.
        return read.value ? static_cast<int>(read.value->size()) : -1;
    }

    QString screenshots = qEnvironmentVariable("TAVRIN_SCREENSHOTS");
    // An unset, non-numeric or non-positive TAVRIN_WIDTH falls back to 900.
    int width = qEnvironmentVariableIntValue("TAVRIN_WIDTH") > 0
                    ? qEnvironmentVariableIntValue("TAVRIN_WIDTH")
                    : 900;
    QString email;
    int liveCards = 0;

private:
    tavrin::BackendClient &m_client;
};

namespace {

// Any failed insert stops the whole run, so no screen is tested against missing data.
void insert(tavrin::BackendClient &client, const QString &table, Json rows) {
    const auto done = runToEnd(client.from(table).insert(std::move(rows), true).execute());
    if (!done.value) {
        qFatal("insert into %s: %s", qPrintable(table), done.error.c_str());
    }
}

} // namespace

class Setup : public QObject {
    Q_OBJECT

public slots:
    // Order matters: the scope is created, its client initialized and the user signed up before
    // any rows are inserted under that user's id. The singleton is registered last, once its
    // values are set.
    void applicationAvailable() {
        m_local = tavrin::test::LocalBackend::fromEnvironment();
        m_quick.storeDarkThemeOnRequest();
        m_scope = m_quick.createScope(m_local.config);
        tavrin::BackendClient &client = m_scope->backend();
        if (const std::string failure = tavrin::test::runTask(client.initialize()); !failure.empty()) {
            qFatal("initialize: %s", failure.c_str());
        }
        const QString email = tavrin::test::uniqueEmail(QStringLiteral("settings-ui"));
        const auto signedUp = runToEnd(
            m_scope->authService().signUp(QStringLiteral("анна"), email, QStringLiteral("secret-pass-1")));
        if (!signedUp.value || !signedUp.value->session) {
            qFatal("sign-up: %s", signedUp.error.c_str());
        }
        const std::string me = signedUp.value->session->user.id.toStdString();
        m_backend = std::make_unique<SettingsUiBackend>(client);
        m_backend->email = email;

        Json cards = Json::array();
        const std::vector<std::string> hosts{"github.com",        "github.com", "habr.com",
                                             "news.example.test", "github.com", "habr.com",
                                             "docs.example.test"};
        // Fourteen cards. Every fifth (i = 4, 9) is a note with an empty address, and the rest
        // cycle through the seven hosts. Cards with i divisible by 3 (0, 3, 6, 9, 12) are
        // favourites. Even i carry dev and odd i чтение, and each card also carries one of tag0 to
        // tag3.
        for (std::size_t i = 0; i < 14; ++i) {
            const bool note = i % 5 == 4;
            cards.push_back(
                Json{{"user_id", me},
                     {"title", "Карточка " + std::to_string(i)},
                     {"url", note ? "" : "https://" + hosts[i % hosts.size()] + "/" + std::to_string(i)},
                     {"type", note ? "note" : "link"},
                     {"is_favorite", i % 3 == 0},
                     {"tags", Json::array({i % 2 ? "чтение" : "dev", "tag" + std::to_string(i % 4)})}});
        }
        m_backend->liveCards = static_cast<int>(cards.size());
        insert(client, QStringLiteral("bookmarks"), cards);
        // Two rules in sort order: an enabled one that needs all conditions (it has one), and a
        // disabled one that matches if any of its two conditions holds.
        Json rules = Json::array();
        rules.push_back(
            Json{{"user_id", me},
                 {"name", "GitHub → dev"},
                 {"enabled", true},
                 {"match_all", true},
                 {"sort_order", 0},
                 {"conditions",
                  Json::array({Json{{"field", "domain"}, {"operator", "contains"}, {"value", "github"}}})},
                 {"tags", Json::array({"dev", "code"})}});
        rules.push_back(
            Json{{"user_id", me},
                 {"name", "Новости"},
                 {"enabled", false},
                 {"match_all", false},
                 {"sort_order", 1},
                 {"conditions",
                  Json::array({Json{{"field", "domain"}, {"operator", "contains"}, {"value", "news"}},
                               Json{{"field", "title"}, {"operator", "startsWith"}, {"value", "Daily"}}})},
                 {"tags", Json::array({"news"})}});
        insert(client, QStringLiteral("auto_tag_rules"), rules);
        qmlRegisterSingletonInstance("TavrinSettingsTest", 1, 0, "SettingsBackend", m_backend.get());
    }

    void qmlEngineAvailable(QQmlEngine *engine) { m_quick.prepareEngine(*engine); }

    // The helper is reset first because it refers to the scope's client.
    void cleanupTestCase() {
        m_backend.reset();
        m_scope.reset();
    }

private:
    tavrin::test::QuickTestSetup m_quick;
    tavrin::test::LocalBackend m_local;
    std::unique_ptr<tavrin::AppScope> m_scope;
    std::unique_ptr<SettingsUiBackend> m_backend;
};

QUICK_TEST_MAIN_WITH_SETUP(tst_settings_ui_e2e, Setup)
#include "tst_settings_ui_e2e.moc"
