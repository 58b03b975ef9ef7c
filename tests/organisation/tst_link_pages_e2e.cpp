// Qt Quick tests of the broken-links and duplicates pages against the local backend, with the
// links pointing at a loopback web server: the run, its progress and the one-run rule, the check
// modes and badges, the trash actions and the confirmation before all duplicates go.

#include "app/app_qml_plugins.h"
#include "app/app_scope.h"
#include "backend_test_support.h"
#include "platform/backend/backend_client.h"
#include "platform/backend/rest_builder.h"
#include "support/loopback_http_server.h"
#include "support/quick_test_setup.h"
#include "support/run_to_end.h"
#include "support/signed_up_client.h"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>
#include <memory>

using Json = nlohmann::ordered_json;
using tavrin::test::runToEnd;

// What the QML tests ask of the backend and the web server beyond what the pages show.
class LinkPagesBackend : public QObject {
    Q_OBJECT

public:
    LinkPagesBackend(tavrin::AppScope &scope, std::string userId)
        : m_scope(scope)
        , m_userId(std::move(userId)) {
        using tavrin::test::ScriptedResponse;
        m_web.setRoute("/ok", ScriptedResponse{200, {}, "ok"});
        m_web.setRoute("/gone", ScriptedResponse{404, {}, "gone"});
        ScriptedResponse slow{200, {}, "slow"};
        slow.delay = std::chrono::milliseconds(1500);
        m_web.setRoute("/slow", slow);
    }

    // An address of the loopback web server.
    Q_INVOKABLE QString web(const QString &path) const { return m_web.url(path).toString(); }
    Q_INVOKABLE int webRequests() const { return static_cast<int>(m_web.requests().size()); }

    // A card of this user with that address (and stored status, when not negative); its id.
    Q_INVOKABLE QString insertCard(const QString &title, const QString &url, int status, bool cached) {
        Json row{{"user_id", m_userId}, {"title", title.toStdString()}, {"url", url.toStdString()}};
        if (status >= 0) {
            row["http_status"] = status;
            row["last_checked_at"] = "2026-01-01T10:00:00";
        }
        if (cached) {
            row["full_text"] = "saved text";
            row["cached_at"] = "2026-01-01T10:00:00";
        }
        const auto inserted = runToEnd(m_scope.backend()
                                           .from(QStringLiteral("bookmarks"))
                                           .insert(row)
                                           .select(QStringLiteral("id"))
                                           .single());
        return inserted.value ? QString::fromStdString(inserted.value->at("id").get<std::string>())
                              : QString();
    }

    // The stored status of a card, -1 for none, -2 when the card cannot be read.
    Q_INVOKABLE int statusOf(const QString &id) const {
        const auto row = runToEnd(m_scope.backend()
                                      .from(QStringLiteral("bookmarks"))
                                      .select(QStringLiteral("http_status"))
                                      .eq(QStringLiteral("id"), tavrin::rest::FilterValue(id))
                                      .single());
        if (!row.value) {
            return -2;
        }
        const Json &status = row.value->at("http_status");
        return status.is_null() ? -1 : status.get<int>();
    }

    Q_INVOKABLE bool isTrashed(const QString &id) const {
        const auto row = runToEnd(m_scope.backend()
                                      .from(QStringLiteral("bookmarks"))
                                      .select(QStringLiteral("deleted_at"))
                                      .eq(QStringLiteral("id"), tavrin::rest::FilterValue(id))
                                      .single());
        return row.value && !row.value->at("deleted_at").is_null();
    }

    // Takes every live card of this user out of the way (to the trash).
    Q_INVOKABLE void trashAll() {
        Json values{{"deleted_at", "2026-01-01T00:00:00Z"}};
        runToEnd(m_scope.backend()
                     .from(QStringLiteral("bookmarks"))
                     .update(values)
                     .eq(QStringLiteral("user_id"), QString::fromStdString(m_userId))
                     .is(QStringLiteral("deleted_at"), tavrin::rest::IsValue::Null)
                     .execute());
    }

private:
    tavrin::AppScope &m_scope;
    std::string m_userId;
    tavrin::test::LoopbackHttpServer m_web;
};

class Setup : public QObject {
    Q_OBJECT

public slots:
    void applicationAvailable() {
        const tavrin::test::LocalBackend backend = tavrin::test::LocalBackend::fromEnvironment();
        m_scope = m_quick.createScope(backend.config);
        tavrin::BackendClient &client = m_scope->backend();
        const std::string userId =
            tavrin::test::initializeAndSignUp(client, tavrin::test::uniqueEmail(QStringLiteral("links")));
        m_backend = std::make_unique<LinkPagesBackend>(*m_scope, userId);
        qmlRegisterSingletonInstance("TavrinLinkPagesTest", 1, 0, "LinkPagesBackend", m_backend.get());
    }

    void qmlEngineAvailable(QQmlEngine *engine) { m_quick.prepareEngine(*engine); }

    void cleanupTestCase() {
        m_backend.reset();
        m_scope.reset();
    }

private:
    tavrin::test::QuickTestSetup m_quick;
    std::unique_ptr<tavrin::AppScope> m_scope;
    std::unique_ptr<LinkPagesBackend> m_backend;
};

QUICK_TEST_MAIN_WITH_SETUP(tst_link_pages_e2e, Setup)
#include "tst_link_pages_e2e.moc"
