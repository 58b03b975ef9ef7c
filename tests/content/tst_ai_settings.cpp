// The AI settings from the preference store, the client rebuilt from them, and the order in
// which a card's source text is looked for (with readers that count their calls).
#include "content/ai/ai_source_text.h"
#include "content/settings/ai_settings_provider.h"
#include "platform/preferences.h"
#include "support/run_to_end.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace tavrin;
using tavrin::test::runToEnd;

namespace {

// Endpoint handed to AiSettingsNotifier. The rows expect it whenever the store holds no
// ai_endpoint of its own.
const QString defaultEndpoint = u"https://ai.build.example"_s;

// Shared through a shared_ptr with the reader lambdas, so calls made inside the coroutines are
// still countable after runToEnd returns.
struct Calls {
    int fetchCard = 0;
    int fetchPage = 0;
};

// Each reader counts its calls and returns a fixed result: fetchCard yields `stored` for any id,
// and fetchPageText yields `pageText` for any address.
AiSourceTextReaders readers(std::shared_ptr<Calls> calls, std::optional<Card> stored, QString pageText) {
    AiSourceTextReaders result;
    result.fetchCard = [calls, stored](std::string) -> QCoro::Task<std::optional<Card>> {
        ++calls->fetchCard;
        co_return stored;
    };
    result.fetchPageText = [calls, pageText](QString) -> QCoro::Task<QString> {
        ++calls->fetchPage;
        co_return pageText;
    };
    return result;
}

// A link card with title and description where only fullText varies, so each row shows which
// source loadSourceText settles on.
Card linkCard(std::optional<std::string> fullText) {
    Card card;
    card.id = "c1";
    card.url = "https://example.com/a";
    card.title = "Заголовок";
    card.description = "Описание";
    card.fullText = std::move(fullText);
    return card;
}

} // namespace

class TstAiSettings : public QObject {
    Q_OBJECT

private slots:
    // Each row writes a raw INI file. The last stores an invalid variant for ai_enabled, and the
    // expected values show it is treated as unset, so AI stays on.
    void settingsFromTheStore_data() {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<QString>("model");
        QTest::addRow("nothing stored") << QByteArray() << true << defaultEndpoint << u"qwen2.5:1.5b"_s;
        QTest::addRow("AI off") << QByteArray("[General]\nai_enabled=false\n") << false << defaultEndpoint
                                << u"qwen2.5:1.5b"_s;
        QTest::addRow("own service")
            << QByteArray("[General]\nai_endpoint=http://127.0.0.1:11434/\nai_model=llama3\n") << true
            << u"http://127.0.0.1:11434/"_s << u"llama3"_s;
        QTest::addRow("switch of another kind") << QByteArray("[General]\nai_enabled=@Invalid()\n") << true
                                                << defaultEndpoint << u"qwen2.5:1.5b"_s;
    }
    void settingsFromTheStore() {
        QFETCH(QByteArray, ini);
        QFETCH(bool, enabled);
        QFETCH(QString, endpoint);
        QFETCH(QString, model);
        QTemporaryDir dir;
        QFile file(dir.filePath(u"prefs.ini"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(ini);
        file.close();
        Preferences preferences(file.fileName());
        AiSettingsNotifier settings(preferences, defaultEndpoint);
        // loadAiSettings is awaited inside a lambda coroutine that returns bool, giving runToEnd a
        // task with a result to drive to its end.
        runToEnd([](AiSettingsNotifier *notifier) -> QCoro::Task<bool> {
            co_await notifier->loadAiSettings();
            co_return true;
        }(&settings));
        QCOMPARE(settings.value().enabled, enabled);
        QCOMPARE(settings.value().endpoint, endpoint);
        QCOMPARE(settings.value().model, model);
    }

    // Turning AI off must emit changed once and store false, which is read back through a fresh
    // Preferences on the same path. AiClientProvider must then hand out a new client. A model
    // change made through the store afterwards reaches only clients built after the reload.
    void switchIsStoredAndTheClientFollowsTheSettings() {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"prefs.ini"_s);
        Preferences preferences(path);
        AiSettingsNotifier settings(preferences, defaultEndpoint);
        AiClientProvider clients(settings, u"token"_s, {});
        const std::shared_ptr<const AiClient> first = clients.client();
        QCOMPARE(first->baseUrl(), defaultEndpoint);
        QSignalSpy changed(&settings, &ProviderBase::changed);
        QCOMPARE(runToEnd(settings.setAiEnabled(false)).value, std::optional<bool>(true));
        QCOMPARE(changed.count(), 1);
        QVERIFY(!settings.value().enabled);
        QCOMPARE(Preferences(path).getBool(u"ai_enabled"_s), std::optional<bool>(false));
        // A new client for new settings; the old one stays usable by whoever holds it.
        QVERIFY(clients.client() != first);
        // Written straight to the store, so nothing changes until loadAiSettings runs again.
        preferences.setString(u"ai_model"_s, u"llama3"_s);
        runToEnd([](AiSettingsNotifier *notifier) -> QCoro::Task<bool> {
            co_await notifier->loadAiSettings();
            co_return true;
        }(&settings));
        QCOMPARE(clients.client()->model(), u"llama3"_s);
        QCOMPARE(first->model(), u"qwen2.5:1.5b"_s);
    }

    // Rows trace the lookup order. First the card's own fullText, used untrimmed if not blank.
    // Then the stored card's text, costing one card read. Then the page text, costing one page
    // fetch. Last, title and description joined by a full stop and a space. A card with a blank
    // url is treated as a note: it skips every reader and ignores its own fullText.
    void sourceTextOrder_data() {
        QTest::addColumn<Card>("card");
        QTest::addColumn<std::optional<Card>>("stored");
        QTest::addColumn<QString>("pageText");
        QTest::addColumn<std::optional<QString>>("expected");
        QTest::addColumn<int>("cardReads");
        QTest::addColumn<int>("pageFetches");
        QTest::addRow("own archive text, untrimmed")
            << linkCard(" Текст статьи ") << std::optional<Card>() << QString()
            << std::optional<QString>(u" Текст статьи "_s) << 0 << 0;
        QTest::addRow("blank own text: the stored card's")
            << linkCard("  \n") << std::optional<Card>(linkCard("Из базы")) << u"Со страницы"_s
            << std::optional<QString>(u"Из базы"_s) << 1 << 0;
        QTest::addRow("no stored text: the page's")
            << linkCard(std::nullopt) << std::optional<Card>(linkCard(std::nullopt)) << u"Со страницы"_s
            << std::optional<QString>(u"Со страницы"_s) << 1 << 1;
        QTest::addRow("card gone, page without text: title and description")
            << linkCard(std::nullopt) << std::optional<Card>() << u"  "_s
            << std::optional<QString>(u"Заголовок. Описание"_s) << 1 << 1;
        Card note = linkCard("не читается");
        note.url = "  ";
        QTest::addRow("note: title and description, no request")
            << note << std::optional<Card>(linkCard("Из базы")) << u"Со страницы"_s
            << std::optional<QString>(u"Заголовок. Описание"_s) << 0 << 0;
        Card blankNote = note;
        blankNote.title = " ";
        blankNote.description = std::nullopt;
        // With a blank title and no description there is nothing to send, so the expected result
        // is an empty optional rather than an error.
        QTest::addRow("blank note: none, no request")
            << blankNote << std::optional<Card>() << QString() << std::optional<QString>() << 0 << 0;
        Card titleOnly = note;
        titleOnly.description = "   ";
        // A blank description is dropped along with its separator, leaving the title alone.
        QTest::addRow("blank description left out") << titleOnly << std::optional<Card>() << QString()
                                                    << std::optional<QString>(u"Заголовок"_s) << 0 << 0;
    }
    void sourceTextOrder() {
        QFETCH(Card, card);
        QFETCH(std::optional<Card>, stored);
        QFETCH(QString, pageText);
        QFETCH(std::optional<QString>, expected);
        QFETCH(int, cardReads);
        QFETCH(int, pageFetches);
        auto calls = std::make_shared<Calls>();
        const auto outcome = runToEnd(loadSourceText(card, readers(calls, stored, pageText)));
        // outcome.value holds an optional itself. Failures arrive in outcome.error, while an empty
        // inner optional means no text exists.
        QVERIFY2(outcome.value.has_value(), outcome.error.c_str());
        QCOMPARE(*outcome.value, expected);
        QCOMPARE(calls->fetchCard, cardReads);
        QCOMPARE(calls->fetchPage, pageFetches);
    }

    void failedCardReadPropagates() {
        AiSourceTextReaders failing;
        failing.fetchCard = [](std::string) -> QCoro::Task<std::optional<Card>> {
            throw std::runtime_error("Failed to fetch bookmark: offline");
            // The unreachable co_return is what makes the lambda a coroutine. The throw therefore
            // happens inside the task, and its message is expected unchanged in outcome.error.
            co_return std::nullopt;
        };
        const auto outcome = runToEnd(loadSourceText(linkCard(std::nullopt), failing));
        QCOMPARE(outcome.error, std::string("Failed to fetch bookmark: offline"));
    }
};

QTEST_GUILESS_MAIN(TstAiSettings)
#include "tst_ai_settings.moc"
