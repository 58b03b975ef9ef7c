// Qt Quick tests of the reminders page and the reminder sheet against the local backend: a
// signed-in application scope with seeded cards, the real card list and the real views. With
// TAVRIN_SCREENSHOTS set the tests also save pictures of the views there (TAVRIN_DARK=1 for the
// dark theme).

#include "app/app_qml_plugins.h"
#include "app/app_scope.h"
#include "backend_test_support.h"
#include "models/date_time.h"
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

namespace {

std::string localText(const tavrin::DateTime &time) {
    return tavrin::formatDateTime(time.toLocal());
}

} // namespace

// The seeded cards and what the backend holds for them.
class RemindersBackend : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList ids MEMBER ids CONSTANT)
    Q_PROPERTY(QString screenshots MEMBER screenshots CONSTANT)

public:
    explicit RemindersBackend(tavrin::BackendClient &client)
        : m_client(client) {}

    // In the order of seeding: reminder in 2 h, in 3 days, none, passed.
    QStringList ids;
    QString screenshots = qEnvironmentVariable("TAVRIN_SCREENSHOTS");

    // The card's remind_at as stored (local text), or "" for none.
    Q_INVOKABLE QString remindAtOf(const QString &id) const {
        const auto rows = runToEnd(m_client.from(QStringLiteral("bookmarks"))
                                       .select(QStringLiteral("id,remind_at"))
                                       .eq(QStringLiteral("id"), tavrin::rest::FilterValue(id))
                                       .execute());
        if (!rows.value || !rows.value->is_array() || rows.value->size() != 1 ||
            rows.value->at(0).at("remind_at").is_null()) {
            return {};
        }
        return QString::fromStdString(rows.value->at(0).at("remind_at").get<std::string>());
    }

    // The local wall time `minutes` from now as the column holds it, cut to the minute.
    Q_INVOKABLE QString localInMinutes(int minutes) const {
        tavrin::CivilTime civil = tavrin::DateTime::nowLocal().plus(std::chrono::minutes(minutes)).civil();
        civil.second = 0;
        civil.microsecond = 0;
        return QString::fromStdString(localText(tavrin::DateTime::local(civil))).left(16);
    }

private:
    tavrin::BackendClient &m_client;
};

class Setup : public QObject {
    Q_OBJECT

public slots:
    void applicationAvailable() {
        const tavrin::test::LocalBackend backend = tavrin::test::LocalBackend::fromEnvironment();
        m_quick.storeDarkThemeOnRequest();
        m_scope = m_quick.createScope(backend.config);
        tavrin::BackendClient &client = m_scope->backend();
        const std::string userId =
            tavrin::test::initializeAndSignUp(client, tavrin::test::uniqueEmail(QStringLiteral("reminders")));
        const tavrin::DateTime now = tavrin::DateTime::nowLocal();
        Json rows = Json::array();
        rows.push_back(Json{{"user_id", userId},
                            {"title", "Статья о напоминаниях"},
                            {"url", "https://news.example.test/article"},
                            {"remind_at", localText(now.plus(std::chrono::hours(2)))}});
        rows.push_back(
            Json{{"user_id", userId},
                 {"title", "Рецепт пирога с очень длинным названием, которое не помещается в строку"},
                 {"url", "https://cooking.example.test/pie"},
                 {"remind_at", localText(now.plus(std::chrono::hours(24 * 3 + 1)))}});
        rows.push_back(
            Json{{"user_id", userId}, {"title", "Без напоминания"}, {"url", "https://plain.example.test/"}});
        rows.push_back(Json{{"user_id", userId},
                            {"title", "Прошедшее"},
                            {"url", "https://past.example.test/"},
                            {"remind_at", localText(now.plus(-std::chrono::hours(1)))}});
        m_backend = std::make_unique<RemindersBackend>(client);
        // One by one: the order of a bulk insert's answer is the backend's.
        for (const Json &row : rows) {
            Json one = Json::array();
            one.push_back(row);
            const auto inserted = runToEnd(client.from(QStringLiteral("bookmarks"))
                                               .insert(one, true)
                                               .select(QStringLiteral("id"))
                                               .execute());
            if (!inserted.value || inserted.value->size() != 1) {
                qFatal("seeding: %s", inserted.error.c_str());
            }
            m_backend->ids << QString::fromStdString(inserted.value->at(0).at("id").get<std::string>());
        }
        qmlRegisterSingletonInstance("TavrinRemindersTest", 1, 0, "RemindersBackend", m_backend.get());
    }

    void qmlEngineAvailable(QQmlEngine *engine) { m_quick.prepareEngine(*engine); }

    void cleanupTestCase() {
        m_backend.reset();
        m_scope.reset();
    }

private:
    tavrin::test::QuickTestSetup m_quick;
    std::unique_ptr<tavrin::AppScope> m_scope;
    std::unique_ptr<RemindersBackend> m_backend;
};

QUICK_TEST_MAIN_WITH_SETUP(tst_reminders_ui_e2e, Setup)
#include "tst_reminders_ui_e2e.moc"
