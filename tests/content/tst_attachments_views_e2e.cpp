// Qt Quick tests of the files panel, the thumbnails, the file viewer and the PDF viewer with its
// highlights, and of the card page's files, against the local backend: a signed-in application
// scope with one card (more on request), real files on disk picked through the panel's picker,
// and outside links recorded instead of opened.

#include "app/app_qml_plugins.h"
#include "app/app_scope.h"
#include "app/theme/theme_notifiers.h"
#include "backend_test_support.h"
#include "data/attachments/attachment_files.h"
#include "data/attachments/attachment_storage.h"
#include "platform/backend/backend_client.h"
#include "platform/backend/rest_builder.h"
#include "support/link_recorder.h"
#include "support/loopback_http_server.h"
#include "support/quick_test_setup.h"
#include "support/run_to_end.h"
#include "support/signed_up_client.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQuickTest/quicktest.h>
#include <memory>

using Json = nlohmann::ordered_json;
using tavrin::test::runToEnd;

namespace {

// A real PDF of `pages` A4 pages, each naming its number.
QByteArray makePdf(int pages) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(72);
    QPainter painter(&writer);
    painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 28));
    for (int page = 1; page <= pages; ++page) {
        if (page > 1) {
            writer.newPage();
        }
        painter.fillRect(QRect(40, 40, 200, 120), page == 1 ? Qt::red : Qt::blue);
        painter.drawText(QPointF(60, 260), QStringLiteral("Страница %1").arg(page));
    }
    painter.end();
    return bytes;
}

QByteArray makePng() {
    QImage image(320, 200, QImage::Format_RGB32);
    image.fill(QColor(0x2e7d32));
    QPainter painter(&image);
    painter.fillRect(QRect(100, 50, 120, 100), QColor(0xffeb3b));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

// What the QML tests ask of the setup: the card, files on disk, and the recorded outside links.
class AttachmentsFixture : public tavrin::test::LinkRecorder {
    Q_OBJECT
    Q_PROPERTY(QString cardId MEMBER m_cardId CONSTANT)
    // Screenshots for review go here when TAVRIN_SHOTS names a folder; empty otherwise.
    Q_PROPERTY(QString shotsDir MEMBER m_shotsDir CONSTANT)

public:
    QString m_cardId;
    QString m_shotsDir = qEnvironmentVariable("TAVRIN_SHOTS");
    QTemporaryDir m_dir;
    tavrin::ThemeModeNotifier *m_theme = nullptr;
    tavrin::BackendClient *m_client = nullptr;
    std::string m_userId;
    tavrin::test::LoopbackHttpServer *m_converter = nullptr;

    // A new card of the signed-in user; empty on failure.
    Q_INVOKABLE QString createCard(const QString &title) const {
        Json rows = Json::array();
        rows.push_back(
            {{"user_id", m_userId}, {"title", title.toStdString()}, {"url", "https://example.test/more"}});
        const auto inserted = runToEnd(m_client->from(QStringLiteral("bookmarks"))
                                           .insert(rows, true)
                                           .select(QStringLiteral("id"))
                                           .execute());
        if (!inserted.value || inserted.value->size() != 1) {
            qWarning("createCard: %s", inserted.error.c_str());
            return {};
        }
        return QString::fromStdString(inserted.value->at(0).at("id").get<std::string>());
    }
    // The stored object of a file goes away behind the application's back (its row stays).
    Q_INVOKABLE void removeStoredObject(const QString &path) const {
        const tavrin::AttachmentStorage storage(*m_client);
        tavrin::test::runTask(storage.removeStoredFile(path.toStdString()));
    }

    Q_INVOKABLE void setDark(bool dark) {
        if (m_theme) {
            m_theme->setThemeMode(dark ? tavrin::ThemeModeNotifier::Dark : tavrin::ThemeModeNotifier::Light);
        }
    }

    // How the converter service standing in for the operator's answers from now on: `status` with
    // a small PDF body (or `size` bytes of it), after `delayMs`.
    Q_INVOKABLE void answerConversions(int status, int delayMs, qint64 size = 0) {
        tavrin::test::ScriptedResponse response{
            status, {{"Content-Type", "application/octet-stream"}}, QByteArray("%PDF-1.4 converted")};
        response.delay = std::chrono::milliseconds(delayMs);
        response.streamedBodySize = size;
        m_converter->setRoute("/convert", response);
    }
    Q_INVOKABLE int conversionRequests() const { return m_converter->requestCount("/convert"); }

    // A file of the test folder as a file URL.
    Q_INVOKABLE QUrl fileUrl(const QString &name) const { return QUrl::fromLocalFile(m_dir.filePath(name)); }

    void write(const QString &name, const QByteArray &bytes) {
        QFile file(m_dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            qFatal("cannot write %s", qPrintable(name));
        }
    }
    void writeSparse(const QString &name, qint64 size) {
        QFile file(m_dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || !file.resize(size)) {
            qFatal("cannot write %s", qPrintable(name));
        }
    }
};

class Setup : public QObject {
    Q_OBJECT

public slots:
    void applicationAvailable() {
        const tavrin::test::LocalBackend backend = tavrin::test::LocalBackend::fromEnvironment();
        // The converter service is not part of this backend yet: a loopback one stands in for it.
        m_converter = std::make_unique<tavrin::test::LoopbackHttpServer>();
        tavrin::AppScope::Options options{m_quick.preferencesFile(), backend.config};
        options.converter = {QStringLiteral("http://127.0.0.1:%1").arg(m_converter->port()),
                             QStringLiteral("c0ffee0123456789abcdef0123456789abcdef0123456789")};
        m_scope = std::make_unique<tavrin::AppScope>(options);
        tavrin::BackendClient &client = m_scope->backend();
        const std::string userId =
            tavrin::test::initializeAndSignUp(client, tavrin::test::uniqueEmail(QStringLiteral("files")));
        Json rows = Json::array();
        rows.push_back(
            {{"user_id", userId}, {"title", "Карточка с файлами"}, {"url", "https://example.test/files"}});
        const auto inserted = runToEnd(client.from(QStringLiteral("bookmarks"))
                                           .insert(rows, true)
                                           .select(QStringLiteral("id"))
                                           .execute());
        if (!inserted.value || inserted.value->size() != 1) {
            qFatal("seeding: %s", inserted.error.c_str());
        }
        m_fixture = std::make_unique<AttachmentsFixture>();
        m_fixture->m_cardId = QString::fromStdString(inserted.value->at(0).at("id").get<std::string>());
        m_fixture->m_client = &client;
        m_fixture->m_userId = userId;
        m_fixture->m_converter = m_converter.get();
        m_fixture->answerConversions(200, 0);
        m_fixture->write(QStringLiteral("Книга.pdf"), makePdf(12));
        m_fixture->write(QStringLiteral("photo.PNG"), makePng());
        m_fixture->write(QStringLiteral("table.csv"), "name,count\nяблоки,3\n");
        m_fixture->write(QStringLiteral("nested.json"), R"({"a":{"b":[1,2]},"c":"текст"})");
        m_fixture->write(QStringLiteral("broken.json"), "{\"a\": 1,, }");
        m_fixture->write(QStringLiteral("notes.md"),
                         "# Заголовок\n\nАбзац с [ссылкой](https://example.test).\n");
        m_fixture->write(
            QStringLiteral("Отчёт о проделанной работе за третий квартал и планы на следующий год.txt"),
            "Итоги квартала.\n");
        m_fixture->write(QStringLiteral("archive.zip"), QByteArray("PK\x03\x04", 4) + QByteArray(100, '\0'));
        m_fixture->writeSparse(QStringLiteral("huge.pdf"), tavrin::kMaxAttachmentBytes + 1);
        if (!m_fixture->m_shotsDir.isEmpty()) {
            // For the screenshots of the text viewer: a log and a JSON export of about 5 MB.
            QByteArray log;
            for (int i = 0; log.size() < 5000000; ++i) {
                log += "2026-12-17 14:" + QByteArray::number(10 + i % 50) + " INFO запрос " +
                       QByteArray::number(i) +
                       (i % 500 == 0 ? " " + QByteArray("очень длинная строка журнала ").repeated(60)
                                     : QByteArray()) +
                       " обработан за " + QByteArray::number(i % 97) + " мс\n";
            }
            m_fixture->write(QStringLiteral("server.log.txt"), log);
            QByteArray json = "[";
            for (int i = 0; json.size() < 5000000; ++i) {
                json += (i > 0 ? "," : "") + QByteArray("{\"id\":") + QByteArray::number(i) +
                        ",\"title\":\"Статья " + QByteArray::number(i) +
                        "\",\"tags\":[\"книги\",\"заметки\"],\"meta\":{\"words\":1843,\"draft\":false,"
                        "\"source\":null}}";
            }
            m_fixture->write(QStringLiteral("export.json"), json + "]");
        }
        m_fixture->m_theme = &m_scope->themeMode();
        m_fixture->recordLinksOf(*m_scope);
        qmlRegisterSingletonInstance("TavrinAttachmentsTest", 1, 0, "Fixture", m_fixture.get());
    }

    void qmlEngineAvailable(QQmlEngine *engine) { m_quick.prepareEngine(*engine); }

    void cleanupTestCase() {
        m_scope.reset();
        m_fixture.reset();
        m_converter.reset();
    }

private:
    tavrin::test::QuickTestSetup m_quick;
    std::unique_ptr<tavrin::AppScope> m_scope;
    std::unique_ptr<AttachmentsFixture> m_fixture;
    std::unique_ptr<tavrin::test::LoopbackHttpServer> m_converter;
};

QUICK_TEST_MAIN_WITH_SETUP(tst_attachments_views_e2e, Setup)
#include "tst_attachments_views_e2e.moc"
