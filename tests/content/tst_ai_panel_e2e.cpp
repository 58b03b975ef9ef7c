// The AI panel of the card page as a Qt Quick test against the local backend and its local AI
// service (tavrin-ai, started by the backend fixture): describe and keep the summary as a note,
// pick and add tags (without losing tags added elsewhere meanwhile), ask twice with the history
// kept, the panel hidden while AI is off, and the failures the user sees.

#include "app/app_qml_plugins.h"
#include "app/app_scope.h"
#include "app/theme/theme_notifiers.h"
#include "backend_test_support.h"
#include "content/settings/ai_settings_provider.h"
#include "data/cards/card_repository.h"
#include "data/data_providers.h"
#include "data/notes/note_repository.h"
#include "platform/backend/backend_client.h"
#include "platform/env_text.h"
#include "platform/preferences.h"
#include "services/ai/ai_service_config.h"
#include "support/quick_test_setup.h"
#include "support/run_to_end.h"
#include "support/signed_up_client.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTcpServer>
#include <QtQuickTest/quicktest.h>
#include <memory>

using namespace tavrin;
using namespace tavrin::test;

namespace {

const QString kArticle = QStringLiteral(
    "Медоносные пчёлы живут большими семьями. В каждой семье есть одна матка, тысячи рабочих пчёл и "
    "несколько сотен трутней. Рабочие пчёлы собирают нектар и пыльцу с цветов и приносят их в улей.\n\n"
    "Из нектара пчёлы делают мёд: они добавляют к нектару ферменты и выпаривают из него воду. Мёд "
    "хранится в восковых сотах, которые пчёлы строят сами. Соты состоят из шестиугольных ячеек.\n\n"
    "Зимой пчёлы не спят: они собираются в плотный клуб и греют друг друга, питаясь запасами мёда. "
    "Пчеловоды помогают семьям пережить зиму и следят за здоровьем пчёл. Здоровая пчелиная семья "
    "летом может принести пчеловоду несколько десятков килограммов мёда.");

} // namespace

// What the QML tests ask of the backend and the scope beyond what the views show.
class AiTestBackend : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString shotsDir READ shotsDir CONSTANT)

public:
    explicit AiTestBackend(AppScope &scope)
        : m_scope(scope) {}

    QString shotsDir() const { return qEnvironmentVariable("TAVRIN_SHOTS_DIR"); }

    // A card of the signed-in user; `text` becomes its archived article text.
    Q_INVOKABLE QString createCard(const QString &url, const QString &title, const QString &description,
                                   const QString &text, const QStringList &tags) {
        Card card;
        card.url = url.toStdString();
        card.title = title.toStdString();
        card.description = description.toStdString();
        card.type = url.isEmpty() ? BookmarkType::note : BookmarkType::article;
        for (const QString &tag : tags) {
            card.tags.push_back(tag.toStdString());
        }
        const CardRepository &repository = m_scope.data().cardRepository();
        const auto created = runToEnd(repository.createCard(card));
        if (!created.value) {
            qWarning("createCard: %s", created.error.c_str());
            return {};
        }
        if (!text.isEmpty()) {
            runTask(repository.cachePage(created.value->id, text.toStdString()));
        }
        return QString::fromStdString(created.value->id);
    }

    Q_INVOKABLE QStringList storedTags(const QString &id) const {
        const auto card = runToEnd(m_scope.data().cardRepository().fetchCard(id.toStdString()));
        QStringList tags;
        if (card.value && *card.value) {
            for (const std::string &tag : (*card.value)->tags) {
                tags.append(QString::fromStdString(tag));
            }
        }
        return tags;
    }

    // Another device adds a tag to the card (a write of the whole card, as the editor makes).
    Q_INVOKABLE void addTagElsewhere(const QString &id, const QString &tag) {
        const CardRepository &repository = m_scope.data().cardRepository();
        const auto card = runToEnd(repository.fetchCard(id.toStdString()));
        if (!card.value || !*card.value) {
            qWarning("addTagElsewhere: no card");
            return;
        }
        Card changed = **card.value;
        changed.tags.push_back(tag.toStdString());
        runToEnd(repository.updateCard(changed));
    }

    Q_INVOKABLE QStringList noteTexts(const QString &id) const {
        const NoteRepository notes(m_scope.backend());
        const auto read = runToEnd(notes.fetchNotes(id.toStdString()));
        QStringList texts;
        if (read.value) {
            for (const Note &note : *read.value) {
                texts.append(QString::fromStdString(note.content));
            }
        }
        return texts;
    }

    Q_INVOKABLE void setAiEnabled(bool enabled) { runToEnd(m_scope.aiSettings().setAiEnabled(enabled)); }

    // Points the AI features at `endpoint` (empty: the local service again).
    Q_INVOKABLE void setEndpoint(const QString &endpoint) {
        if (endpoint.isEmpty()) {
            m_scope.preferences().remove(QLatin1String(kAiEndpointKey));
        } else {
            m_scope.preferences().setString(QLatin1String(kAiEndpointKey), endpoint);
        }
        runTask(m_scope.aiSettings().loadAiSettings());
    }

    // An address where nobody listens.
    Q_INVOKABLE QString closedEndpoint() const {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        return QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort());
    }

    Q_INVOKABLE void setDark(bool dark) {
        m_scope.themeMode().setThemeMode(dark ? ThemeModeNotifier::Dark : ThemeModeNotifier::Light);
    }

    // Saves the window of `item` as <shotsDir>/<name>.png.
    Q_INVOKABLE bool shoot(QQuickItem *item, const QString &name) const {
        if (!item || !item->window() || shotsDir().isEmpty()) {
            return false;
        }
        return item->window()->grabWindow().save(shotsDir() + QLatin1Char('/') + name +
                                                 QStringLiteral(".png"));
    }

    Q_INVOKABLE QString article() const { return kArticle; }

private:
    AppScope &m_scope;
};

class Setup : public QObject {
    Q_OBJECT

public slots:
    void applicationAvailable() {
        const LocalBackend backend = LocalBackend::fromEnvironment();
        AiServiceConfig ai;
        const EnvFileText env = readEnvFile(qEnvironmentVariable("TAVRIN_BACKEND_ENV"));
        if (env.problem) {
            qFatal("%s", qPrintable(*env.problem));
        }
        ai.applyEnvText(env.text);
        if (ai.baseUrl.isEmpty() || ai.token.isEmpty()) {
            qFatal("the local backend runs no AI service (is tavrin-ai built?)");
        }
        m_scope = m_quick.createScope(backend.config, ai);
        BackendClient &client = m_scope->backend();
        tavrin::test::initializeAndSignUp(client, uniqueEmail(QStringLiteral("ai-panel")));
        m_backend = std::make_unique<AiTestBackend>(*m_scope);
        qmlRegisterSingletonInstance("TavrinAiTest", 1, 0, "AiBackend", m_backend.get());
    }

    void qmlEngineAvailable(QQmlEngine *engine) { m_quick.prepareEngine(*engine); }

    void cleanupTestCase() {
        m_backend.reset();
        m_scope.reset();
    }

private:
    QuickTestSetup m_quick;
    std::unique_ptr<AppScope> m_scope;
    std::unique_ptr<AiTestBackend> m_backend;
};

QUICK_TEST_MAIN_WITH_SETUP(tst_ai_panel_e2e, Setup)
#include "tst_ai_panel_e2e.moc"
