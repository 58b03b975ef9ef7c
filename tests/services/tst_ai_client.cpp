// The AI client against a loopback service: the request it sends, the mapping of statuses and
// broken answers to messages, the deadline, and the rules that keep its secrets safe.
#include "services/ai/ai_client.h"
#include "services/ai/ai_service_config.h"
#include "support/loopback_http_server.h"
#include "support/run_to_end.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace tavrin;
using tavrin::test::LoopbackHttpServer;
using tavrin::test::ScriptedResponse;

namespace {

// The service token every client is built with; the Authorization header is compared against it,
// and one test clears it to reach the missing-token path.
const QString token = u"0123456789abcdef0123456789abcdef0123456789abcdef"_s;
// The model carried in the options; the request body test and the 404 row both expect this exact
// name.
const QString model = u"qwen2.5:1.5b"_s;

// What a call ended with: the value, or the error's text and whether it was an AiException.
struct Result {
    QString value;
    QString error;
    bool aiException = false;
    bool failed = false;
};

// Runs the task to its end. ownException tells whether the error was an AiException. A QStringList
// result is joined with '|', so the tags row compares one string, for example {"Наука", "Космос"}
// becomes "Наука|Космос".
template <typename T> Result settle(QCoro::Task<T> task) {
    auto settled = tavrin::test::settle<T, AiException>(std::move(task));
    if (!settled.value) {
        return Result{{}, settled.error, settled.ownException, true};
    }
    if constexpr (std::is_same_v<T, QStringList>) {
        return Result{settled.value->join(u'|'), {}, false, false};
    } else {
        return Result{*settled.value, {}, false, false};
    }
}

// The user token is captured by value and handed out through a callable; the default nullopt
// stands for no session. The 20 s default deadline keeps timeouts out of every test that does not
// pass a shorter one.
AiClientOptions optionsFor(const QString &baseUrl, std::optional<QString> userToken = std::nullopt,
                           std::chrono::milliseconds deadline = 20s) {
    AiClientOptions options;
    options.baseUrl = baseUrl;
    options.model = model;
    options.serviceToken = token;
    options.userAccessToken = [userToken] { return userToken; };
    options.deadline = deadline;
    return options;
}

// A plain http loopback URL; the secrets test below shows why plain http is accepted for it.
QString baseOf(const LoopbackHttpServer &server) {
    return u"http://127.0.0.1:%1"_s.arg(server.port());
}

ScriptedResponse json(int status, QByteArray body) {
    return ScriptedResponse{status, {{"Content-Type", "application/json"}}, std::move(body)};
}

} // namespace

class TstAiClient : public QObject {
    Q_OBJECT

private slots:
    void sendsThePromptWithTheServiceHeaders() {
        LoopbackHttpServer server;
        // The answer has spaces around it, and the result below expects them trimmed.
        server.setRoute("/api/generate", json(200, R"({"response":"  ответ  "})"));
        const AiClient client(optionsFor(baseOf(server), u"user-access-token"_s));
        const Result result = settle(client.generateText(u"промпт"_s));
        QCOMPARE(result.error, QString());
        QCOMPARE(result.value, u"ответ"_s);
        QCOMPARE(server.requests().size(), 1);
        const auto &request = server.requests().front();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.target, QByteArray("/api/generate"));
        QCOMPARE(request.header("Authorization"), "Bearer " + token.toUtf8());
        // X-User-Token carries whatever the userAccessToken callable returned.
        QCOMPARE(request.header("X-User-Token"), QByteArray("user-access-token"));
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
    }

    void leavesOutTheUserTokenWithoutASession() {
        LoopbackHttpServer server;
        server.setRoute("/api/generate", json(200, R"({"response":"x"})"));
        const AiClient client(optionsFor(baseOf(server)));
        QCOMPARE(settle(client.generateText(u"p"_s)).value, u"x"_s);
        const auto &headers = server.requests().front().headers;
        // Header names are compared case-insensitively, so the header must be missing in any
        // spelling, not just in this one.
        QVERIFY(std::none_of(headers.begin(), headers.end(), [](const auto &header) {
            return header.first.compare("X-User-Token", Qt::CaseInsensitive) == 0;
        }));
    }

    void bodyCarriesModelPromptAndNoStreaming() {
        const QByteArray body = aiGenerateBody(model, u"Кратко \"перескажи\"\n"_s);
        QCOMPARE(
            body,
            QByteArray(
                "{\"model\":\"qwen2.5:1.5b\",\"prompt\":\"Кратко \\\"перескажи\\\"\\n\",\"stream\":false}"));
        QCOMPARE(QJsonDocument::fromJson(body).object().value(u"prompt"_s).toString(),
                 u"Кратко \"перескажи\"\n"_s);
    }

    // The URL is the base and the path put together as they are ("…//api/generate"); Qt's HTTP
    // stack sends the doubled slash as one, which servers read alike.
    void trailingSlashInTheBaseStillReachesTheService() {
        LoopbackHttpServer server;
        server.setRoute("/api/generate", json(200, R"({"response":"ok"})"));
        const AiClient client(optionsFor(baseOf(server) + u"/"_s));
        const Result result = settle(client.generateText(u"p"_s));
        QCOMPARE(result.error, QString());
        QCOMPARE(result.value, u"ok"_s);
    }

    void mapsAnswers_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("aiException");
        QTest::addColumn<bool>("failed");
        // 401 and 403 end in the same invalid-token message.
        QTest::addRow("401") << 401 << QByteArray("{}") << u"AI-сервер отклонил запрос (неверный токен)."_s
                             << true << true;
        QTest::addRow("403") << 403 << QByteArray("{}") << u"AI-сервер отклонил запрос (неверный токен)."_s
                             << true << true;
        QTest::addRow("404 names the model")
            << 404 << QByteArray(R"({"error":"model not found"})")
            << u"Модель \"qwen2.5:1.5b\" не найдена на сервере."_s << true << true;
        QTest::addRow("500") << 500 << QByteArray("oops") << u"AI-сервер вернул 500"_s << true << true;
        // A status other than 200, even a success status such as 201, ends in the status message
        // instead of being read as an answer.
        QTest::addRow("201 is no answer")
            << 201 << QByteArray(R"({"response":"x"})") << u"AI-сервер вернул 201"_s << true << true;
        // A redirect is not followed: it would take the credentials elsewhere.
        QTest::addRow("redirect") << 302 << QByteArray() << u"AI-сервер вернул 302"_s << true << true;
        // A missing, null or empty response is not a failure; the value is simply empty.
        QTest::addRow("response missing")
            << 200 << QByteArray(R"({"done":true})") << QString() << false << false;
        QTest::addRow("response null")
            << 200 << QByteArray(R"({"response":null})") << QString() << false << false;
        QTest::addRow("empty response")
            << 200 << QByteArray(R"({"response":""})") << QString() << false << false;
        // These rows fail, but not with an AiException (aiException is false), so malformed
        // answers are reported with a different exception type and plain English text.
        QTest::addRow("response a number") << 200 << QByteArray(R"({"response":42})")
                                           << u"AI answer's response is not text"_s << false << true;
        QTest::addRow("not JSON") << 200 << QByteArray("<html>gateway</html>")
                                  << u"AI answer is not a JSON object"_s << false << true;
        QTest::addRow("a JSON array")
            << 200 << QByteArray(R"(["response"])") << u"AI answer is not a JSON object"_s << false << true;
        QTest::addRow("invalid UTF-8") << 200 << QByteArray("{\"response\":\"\xff\xfe\"}")
                                       << u"AI answer is not UTF-8"_s << false << true;
        // 100000 opening brackets and no closing ones; the parser has to stop at a depth limit
        // with its own message.
        QTest::addRow("nested without end")
            << 200 << QByteArray(100000, '[') << u"AI answer nests too deep"_s << false << true;
    }
    void mapsAnswers() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        QFETCH(bool, aiException);
        QFETCH(bool, failed);
        LoopbackHttpServer server;
        ScriptedResponse response = json(status, body);
        // Only the redirect row gets a Location header. The single request counted below and the
        // 302 message show that it is not followed.
        if (status == 302) {
            response.headers.append(
                qMakePair(QByteArray("Location"), QByteArray("http://127.0.0.1:1/elsewhere")));
        }
        server.setRoute("/api/generate", response);
        const AiClient client(optionsFor(baseOf(server)));
        const Result result = settle(client.generateText(u"p"_s));
        QCOMPARE(result.failed, failed);
        QCOMPARE(result.aiException, aiException);
        // One expected column serves both outcomes: the error text when the call failed, otherwise
        // the value.
        QCOMPARE(failed ? result.error : result.value, expected);
        // Exactly one request per call, whatever the outcome, so nothing is retried.
        QCOMPARE(server.requestCount("/api/generate"), 1);
    }

    void silenceBeyondTheDeadlineIsNoConnection() {
        LoopbackHttpServer server;
        ScriptedResponse slow = json(200, R"({"response":"late"})");
        slow.delay = 3s;
        server.setRoute("/api/generate", slow);
        // A 300 ms deadline against a 3 s delay; the 2500 ms bound below stays under the delay, so
        // the response cannot have arrived before the call ended.
        const AiClient client(optionsFor(baseOf(server), std::nullopt, 300ms));
        QElapsedTimer timer;
        timer.start();
        const Result result = settle(client.generateText(u"p"_s));
        QVERIFY2(timer.elapsed() < 2500, "the deadline must end the request");
        QVERIFY(result.aiException);
        QCOMPARE(result.error, u"Не удалось связаться с AI-сервером."_s);
    }

    void unreachableOrUnusableEndpoints_data() {
        QTest::addColumn<QString>("baseUrl");
        // This placeholder is replaced below, where the row is recognised by its data tag.
        QTest::addRow("nobody listens") << QString(); // filled with a closed port below
        QTest::addRow("not a URL") << u"::not a url"_s;
        QTest::addRow("empty") << QString();
        QTest::addRow("other scheme") << u"ftp://127.0.0.1:1"_s;
        // The credentials never cross the network in clear.
        QTest::addRow("plain http to another host") << u"http://192.0.2.1:11434"_s;
        QTest::addRow("plain http to a name") << u"http://ai.example:11434"_s;
    }
    void unreachableOrUnusableEndpoints() {
        QFETCH(QString, baseUrl);
        // A loopback port is bound and then closed again, so a connection to it is refused.
        if (QByteArray(QTest::currentDataTag()) == "nobody listens") {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            baseUrl = u"http://127.0.0.1:%1"_s.arg(probe.serverPort());
            probe.close();
        }
        // Every row, whether nobody listens, the URL is malformed or empty, the scheme is wrong or
        // plain http goes to a non-loopback host, ends in the same connection message.
        const AiClient client(optionsFor(baseUrl, std::nullopt, 5s));
        const Result result = settle(client.generateText(u"p"_s));
        QVERIFY(result.aiException);
        QCOMPARE(result.error, u"Не удалось связаться с AI-сервером."_s);
    }

    // Expected rule: https to any host, plain http only to a 127.x.x.x address, ::1 or the exact
    // name localhost, and no other scheme.
    void secretsGoOnlyOverTlsOrLoopback_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");
        QTest::addRow("https") << u"https://ai.example/api/generate"_s << true;
        QTest::addRow("http 127.0.0.1") << u"http://127.0.0.1:9/api/generate"_s << true;
        QTest::addRow("http 127.8.9.10") << u"http://127.8.9.10/api/generate"_s << true;
        QTest::addRow("http [::1]") << u"http://[::1]:9/api/generate"_s << true;
        QTest::addRow("http localhost") << u"http://localhost:11434/api/generate"_s << true;
        QTest::addRow("http LAN address") << u"http://192.168.1.10/api/generate"_s << false;
        QTest::addRow("http name") << u"http://ai.example/api/generate"_s << false;
        // A name that only begins with "localhost" is refused, so the host has to match as a
        // whole.
        QTest::addRow("http localhost lookalike") << u"http://localhost.example/api/generate"_s << false;
        QTest::addRow("ws") << u"ws://127.0.0.1/api/generate"_s << false;
    }
    void secretsGoOnlyOverTlsOrLoopback() {
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        QCOMPARE(aiUrlMayCarrySecrets(QUrl(url)), allowed);
    }

    void missingTokenIsTheTokenMessageWithoutARequest() {
        LoopbackHttpServer server;
        server.setRoute("/api/generate", json(200, R"({"response":"x"})"));
        AiClientOptions options = optionsFor(baseOf(server));
        options.serviceToken.clear();
        const AiClient client(options);
        const Result result = settle(client.generateText(u"p"_s));
        QVERIFY(result.aiException);
        QCOMPARE(result.error, u"AI-сервер отклонил запрос (неверный токен)."_s);
        // An empty service token gives the token message without any request reaching the server.
        QCOMPARE(server.requests().size(), 0);
    }

    void droppedClientStillFinishesItsRequest() {
        LoopbackHttpServer server;
        ScriptedResponse slow = json(200, R"({"response":"done"})");
        slow.delay = 200ms;
        server.setRoute("/api/generate", slow);
        auto client = std::make_unique<AiClient>(optionsFor(baseOf(server)));
        QCoro::Task<QString> task = client->generateText(u"p"_s);
        // The client is destroyed while its request is still pending, and the task must still
        // finish with the answer.
        client.reset();
        QCOMPARE(settle(std::move(task)).value, u"done"_s);
    }

    void featuresCleanTheAnswers_data() {
        QTest::addColumn<QString>("feature");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");
        QTest::addRow("ask drops the lead-in")
            << u"ask"_s << QByteArray(R"({"response":"Ответ:\nДа, это так."})") << u"Да, это так."_s;
        QTest::addRow("summary drops the lead-in")
            << u"summary"_s << QByteArray(R"({"response":"\n Краткий пересказ:\nСуть текста.\n"})")
            << u"Суть текста."_s;
        // The card already has "кошки". The expected result keeps "Наука" once and "Космос", so
        // list markers and '#' are removed, the case-only duplicate "наука" is dropped, and
        // "Кошки" is dropped as already on the card.
        QTest::addRow("tags parsed against the card's tags")
            << u"tags"_s << QByteArray("{\"response\":\"1. #Наука, наука\\n- Космос, Кошки\"}")
            << u"Наука|Космос"_s;
        // A null answer gives an empty tag list, which joins to an empty string.
        QTest::addRow("tags: empty answer") << u"tags"_s << QByteArray(R"({"response":null})") << QString();
    }
    void featuresCleanTheAnswers() {
        QFETCH(QString, feature);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        LoopbackHttpServer server;
        server.setRoute("/api/generate", json(200, body));
        const AiClient client(optionsFor(baseOf(server)));
        Result result;
        if (feature == u"ask"_s) {
            result = settle(client.askAboutText(u"текст"_s, u"вопрос"_s));
        } else if (feature == u"summary"_s) {
            result = settle(client.summarizeText(u"текст"_s));
        } else {
            result = settle(client.suggestTags(u"текст"_s, {u"кошки"_s}));
        }
        QCOMPARE(result.error, QString());
        QCOMPARE(result.value, expected);
    }

    void configFromEnvText() {
        AiServiceConfig config{u"https://build.example"_s, QString()};
        // The text mixes a comment, an unrelated backend key, an export prefix and both quote
        // styles. Only TAVRIN_AI_URL and TAVRIN_AI_TOKEN are used, with their quotes removed, and
        // the URL replaces the one the config was built with.
        config.applyEnvText(
            "# local\nTAVRIN_BACKEND_URL=http://127.0.0.1:1\nexport TAVRIN_AI_URL='http://127.0.0.1:5'\n"
            "TAVRIN_AI_TOKEN=\"abc\"\n");
        QCOMPARE(config.baseUrl, u"http://127.0.0.1:5"_s);
        QCOMPARE(config.token, u"abc"_s);
    }
};

QTEST_GUILESS_MAIN(TstAiClient)
#include "tst_ai_client.moc"
