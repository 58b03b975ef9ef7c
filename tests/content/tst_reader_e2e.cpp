// Qt Quick tests of the reader and the saved copy against the local backend: a signed-in
// application scope with cards whose archive is stored on the backend, the real card list and
// the real views. Link taps go to a recording opener instead of a browser.

#include "app/app_scope.h"
#include "backend_test_support.h"
#include "platform/backend/backend_client.h"
#include "platform/backend/rest_builder.h"
#include "support/link_recorder.h"
#include "support/quick_test_setup.h"
#include "support/run_to_end.h"
#include "support/signed_up_client.h"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>
#include <memory>

Q_IMPORT_QML_PLUGIN(Tavrin_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Tavrin_CommonPlugin)
Q_IMPORT_QML_PLUGIN(Tavrin_DataPlugin)
Q_IMPORT_QML_PLUGIN(Tavrin_AppCorePlugin)
Q_IMPORT_QML_PLUGIN(Tavrin_ContentCorePlugin)
Q_IMPORT_QML_PLUGIN(Tavrin_ContentPlugin)

using Json = nlohmann::ordered_json;
using tavrin::test::runToEnd;

namespace {

// An article as the archive stores it: links of every kind and a picture that loads from
// nowhere (the reader must not wait for it).
const char *const articleHtml =
    "<h2>Подзаголовок</h2><p>Первый абзац со ссылкой <a href=\"https://example.test/web\">на сайт</a>.</p>"
    "<p>Опасная <a href=\"javascript:alert(1)\">ссылка скрипта</a> и <a "
    "href=\"file:///etc/passwd\">файл</a>.</p>"
    "<p>Почта: <a href=\"mailto:author@example.test\">автору</a>.</p>"
    "<p><img src=\"http://127.0.0.1:9/none.png\" alt=\"нет\" width=\"40\" height=\"30\"></p>"
    "<script>document.title='x'</script><iframe src=\"https://example.test/frame\"></iframe>";

} // namespace

// What the QML tests ask of the backend and of the recording opener.
class ReaderBackend : public tavrin::test::LinkRecorder {
    Q_OBJECT
    Q_PROPERTY(QString articleId MEMBER m_articleId CONSTANT)
    Q_PROPERTY(QString textOnlyId MEMBER m_textOnlyId CONSTANT)
    Q_PROPERTY(QString emptyId MEMBER m_emptyId CONSTANT)

public:
    QString m_articleId;
    QString m_textOnlyId;
    QString m_emptyId;
};

class Setup : public QObject {
    Q_OBJECT

public slots:
    void applicationAvailable() {
        const tavrin::test::LocalBackend backend = tavrin::test::LocalBackend::fromEnvironment();
        m_scope = m_quick.createScope(backend.config);
        tavrin::BackendClient &client = m_scope->backend();
        const std::string userId =
            tavrin::test::initializeAndSignUp(client, tavrin::test::uniqueEmail(QStringLiteral("reader")));
        Json rows = Json::array();
        rows.push_back({{"user_id", userId},
                        {"title", "Статья с архивом"},
                        {"url", "https://example.test/articles/1"},
                        {"cached_html", articleHtml},
                        {"full_text", "Подзаголовок\n\nПервый абзац"}});
        rows.push_back({{"user_id", userId},
                        {"title", "Только текст"},
                        {"url", "https://example.test/text"},
                        {"full_text", "# Раздел\n\nАбзац & <текст>"}});
        rows.push_back({{"user_id", userId}, {"title", "Без копии"}, {"url", "https://example.test/empty"}});
        const auto inserted = runToEnd(client.from(QStringLiteral("bookmarks"))
                                           .insert(rows, true)
                                           .select(QStringLiteral("id,title"))
                                           .execute());
        if (!inserted.value || inserted.value->size() != 3) {
            qFatal("seeding: %s", inserted.error.c_str());
        }
        m_backend = std::make_unique<ReaderBackend>();
        m_backend->m_articleId = QString::fromStdString(inserted.value->at(0).at("id").get<std::string>());
        m_backend->m_textOnlyId = QString::fromStdString(inserted.value->at(1).at("id").get<std::string>());
        m_backend->m_emptyId = QString::fromStdString(inserted.value->at(2).at("id").get<std::string>());
        m_backend->recordLinksOf(*m_scope);
        qmlRegisterSingletonInstance("TavrinReaderTest", 1, 0, "ReaderBackend", m_backend.get());
    }

    void qmlEngineAvailable(QQmlEngine *engine) { m_quick.prepareEngine(*engine); }

    void cleanupTestCase() {
        m_scope.reset();
        m_backend.reset();
    }

private:
    tavrin::test::QuickTestSetup m_quick;
    std::unique_ptr<tavrin::AppScope> m_scope;
    std::unique_ptr<ReaderBackend> m_backend;
};

QUICK_TEST_MAIN_WITH_SETUP(tst_reader_e2e, Setup)
#include "tst_reader_e2e.moc"
