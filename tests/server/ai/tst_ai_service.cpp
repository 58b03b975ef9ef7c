// The local AI service's protocol: what it refuses before reading a body, what it answers, the
// prompt sizes it takes (what the application sends, no more), many requests at once, and the
// application's AI client talking to it through the real HTTP front.
#include "ai_config.h"
#include "ai_service.h"
#include "http/http_server.h"
#include "services/ai/ai_client.h"
#include "services/ai/ai_prompts.h"

#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

using namespace Qt::StringLiterals;
using namespace tavrin;
using namespace tavrin::ai;
using server::HttpReply;
using server::HttpRequest;
using server::Json;

namespace {

// The service's configured token, also sent by every accepted request. Rows that must fail send
// other strings of the same length, or this one cut by a character, so only the content differs.
const QString token = u"00112233445566778899aabbccddeeff0011223344556677"_s;
// The first of the two model names the settings list. A request naming any model outside that list
// is answered 404.
const QString model = u"qwen2.5:1.5b"_s;
// Source text whose sentences the tests look for in answers. The summary must begin with one of
// its sentences, and the question about what was detected must come back with "water vapour".
const QString europe =
    u"Europa is a moon of Jupiter. Scientists detected water vapour above the surface of Europa. "
    u"The plumes of Europa may come from an ocean under the ice. Jupiter has many other moons."_s;

// The token, the two accepted model names and a 64 KiB body limit. checkHead hands that limit back
// for an accepted head, and tests that need another limit or worker count copy this and change one
// field.
AiServiceSettings settings() {
    return AiServiceSettings{token, {model, u"local"_s}, 64 * 1024};
}

// Builds a request for handle or checkHead. An empty authorization adds no header at all, which is
// how the tests send no credential.
HttpRequest request(QByteArray body, QByteArray authorization = "Bearer " + token.toUtf8(),
                    QByteArray method = "POST", QString path = u"/api/generate"_s) {
    HttpRequest r;
    r.method = std::move(method);
    r.path = std::move(path);
    if (!authorization.isEmpty()) {
        r.headers.emplace_back("authorization", std::move(authorization));
    }
    r.body = std::move(body);
    return r;
}

// Prompt and model go through the JSON library, so quotes and non-ASCII text are escaped. The
// stream value is pasted in as written, so "true" or "false" become JSON booleans.
QByteArray generate(const QString &prompt, const QString &modelName = model, const char *stream = "false") {
    return "{\"model\":" + QByteArray::fromStdString(Json(modelName.toStdString()).dump()) +
           ",\"prompt\":" + QByteArray::fromStdString(Json(prompt.toStdString()).dump()) +
           ",\"stream\":" + stream + "}";
}

// A WAV file: a RIFF header, a format chunk and dataBytes of silence.
QByteArray wav(quint16 channels, quint32 rate, quint16 bits, quint32 dataBytes, quint16 format = 1) {
    QByteArray out;
    const auto put = [&out](auto value) {
        char bytes[sizeof(value)];
        qToLittleEndian(value, bytes);
        out.append(bytes, sizeof(value));
    };
    out += "RIFF";
    // The RIFF size counts everything after itself: 4 bytes of "WAVE", 24 of the format chunk with
    // its header and 8 of the data chunk header, hence 36 plus the samples.
    put(quint32(36 + dataBytes));
    out += "WAVEfmt ";
    put(quint32(16));
    // Format tag 1 is integer PCM; the floating-point row passes 3, the WAV tag for IEEE floats.
    put(format);
    put(channels);
    put(rate);
    // Byte rate. For the recorder's form, 16000 Hz × 1 channel × 16 bits / 8 = 32000 bytes a
    // second, so 32000 data bytes are one second of audio.
    put(quint32(rate * channels * bits / 8));
    put(quint16(channels * bits / 8));
    put(bits);
    out += "data";
    put(dataBytes);
    // The samples are all zero bytes; the checks look only at the declared form and the length.
    out.append(QByteArray(qsizetype(dataBytes), '\0'));
    return out;
}

// Parsing without exceptions gives a discarded value for a body that is not JSON, so is_object()
// or contains() fail the check instead of throwing out of the test.
Json bodyOf(const HttpReply &reply) {
    return Json::parse(reply.body.begin(), reply.body.end(), nullptr, false);
}

struct Settled {
    QString value;
    QString error;
};

// Runs an AI client call to completion on the event loop and turns both a result and a thrown
// error into plain strings, so a test can compare the client's error message directly.
Settled settle(QCoro::Task<QString> task) {
    const auto wrapper = [](QCoro::Task<QString> inner) -> QCoro::Task<Settled> {
        Settled settled;
        // AiException is caught before std::exception, so its own message() is kept when it
        // applies.
        try {
            settled.value = co_await std::move(inner);
        } catch (const AiException &e) {
            settled.error = e.message();
        } catch (const std::exception &e) {
            settled.error = QString::fromUtf8(e.what());
        }
        co_return settled;
    };
    return QCoro::waitFor(wrapper(std::move(task)));
}

} // namespace

class TstAiService : public QObject {
    Q_OBJECT

private slots:
    // A status of 0 means the head must be accepted. Any other value is the status of the refusal
    // checkHead must return without reading a body.
    void refusesBeforeTheBody_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("authorization");
        QTest::addColumn<int>("status");
        QTest::addRow("right request")
            << QByteArray("POST") << u"/api/generate"_s << "Bearer " + token.toUtf8() << 0;
        QTest::addRow("no credential") << QByteArray("POST") << u"/api/generate"_s << QByteArray() << 401;
        QTest::addRow("wrong credential")
            << QByteArray("POST") << u"/api/generate"_s << "Bearer " + QByteArray(48, 'f') << 401;
        // The token less its last character must not pass, so the comparison covers the whole
        // credential and not a prefix.
        QTest::addRow("credential as prefix")
            << QByteArray("POST") << u"/api/generate"_s << "Bearer " + token.left(47).toUtf8() << 401;
        // The raw token without the "Bearer " scheme is refused.
        QTest::addRow("not bearer") << QByteArray("POST") << u"/api/generate"_s << token.toUtf8() << 401;
        QTest::addRow("other path") << QByteArray("POST") << u"/api/chat"_s << "Bearer " + token.toUtf8()
                                    << 404;
        QTest::addRow("GET") << QByteArray("GET") << u"/api/generate"_s << "Bearer " + token.toUtf8() << 405;
    }
    void refusesBeforeTheBody() {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, authorization);
        QFETCH(int, status);
        const AiService service(settings());
        // checkHead gives either the number of body bytes it will read or a finished refusal. The
        // body is empty here, since only the method, path and headers are judged.
        const auto decision = service.checkHead(request({}, authorization, method, path));
        if (status == 0) {
            // An accepted head gets the settings' 64 KiB limit back.
            QCOMPARE(std::get<qint64>(decision), qint64(64 * 1024));
        } else {
            QCOMPARE(std::get<HttpReply>(decision).status, status);
        }
    }

    // Each row names text that must appear in the reply's "response" on 200, or in its "error"
    // otherwise.
    void answersRequests_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("contains");
        // The summary instruction written out by hand; the 200 expected below shows the service
        // takes it as one of its prompts.
        const QString summary = u"Кратко перескажи суть текста ниже на русском языке в 2\u20133 "
                                u"предложениях. Только содержание, без "
                                u"вступлений вроде \u00abв этом тексте\u00bb. \n\nТекст:\n"_s;
        QTest::addRow("summary") << generate(summary + europe) << 200 << u"Europa"_s;
        // The expected refusal is the same as for a free prompt. "x" is none of the application's
        // prompts, and the missing stream field is not what gets reported.
        QTest::addRow("stream left out")
            << QByteArray(R"({"model":"local","prompt":"x"})") << 400 << u"answers only"_s;
        QTest::addRow("free prompt refused") << generate(u"Write a poem"_s) << 400 << u"answers only"_s;
        // A model name outside the settings' list gives 404, and the error names that model.
        QTest::addRow("unknown model") << generate(summary + europe, u"llama3"_s) << 404 << u"llama3"_s;
        QTest::addRow("streaming asked") << generate(summary + europe, model, "true") << 400 << u"stream"_s;
        QTest::addRow("not JSON") << QByteArray("model=x") << 400 << u"JSON object"_s;
        QTest::addRow("JSON array") << QByteArray("[1]") << 400 << u"JSON object"_s;
        // Five thousand nested arrays get the same "JSON object" refusal as text that is not JSON
        // at all.
        QTest::addRow("too deep") << QByteArray(5000, '[') + QByteArray(5000, ']') << 400 << u"JSON object"_s;
        QTest::addRow("model a number")
            << QByteArray(R"({"model":1,"prompt":"x","stream":false})") << 400 << u"model"_s;
        QTest::addRow("prompt missing")
            << QByteArray(R"({"model":"local","stream":false})") << 400 << u"prompt"_s;
        QTest::addRow("invalid UTF-8")
            << QByteArray("{\"model\":\"local\",\"prompt\":\"\xc3\x28\",\"stream\":false}") << 400
            << u"JSON object"_s;
        // One byte past the 64 KiB limit. handle is called here without checkHead, so it must
        // enforce the limit itself.
        QTest::addRow("body too large") << QByteArray(64 * 1024 + 1, ' ') << 413 << u"too large"_s;
    }
    void answersRequests() {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, contains);
        AiService service(settings());
        // waitFor drives the event loop until handle's task finishes.
        const HttpReply reply = QCoro::waitFor(service.handle(request(body)));
        QCOMPARE(reply.status, status);
        const Json json = bodyOf(reply);
        QVERIFY(json.is_object());
        const std::string text =
            status == 200 ? json.at("response").get<std::string>() : json.at("error").get<std::string>();
        // The reply text is the failure message, so a mismatch shows what the service actually
        // said.
        QVERIFY2(QString::fromStdString(text).contains(contains), text.c_str());
        if (status == 200) {
            QVERIFY(json.at("done") == Json(true));
        }
    }

    // The application's prompts at their largest pass; anything beyond is refused before any
    // text is analysed.
    void boundsThePrompt_data() {
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<int>("status");
        // A million characters, far past what the prompt builders keep. Because the builders clip
        // the text, the first three rows show that the application's largest real prompts still
        // pass.
        const QString longText(1000000, u'ж');
        const QString clipped(maxPromptTextChars, u'ж');
        QTest::addRow("summary of a long text, as the app clips it") << buildSummaryPrompt(longText) << 200;
        QTest::addRow("question about a long text, as the app clips it")
            << buildAskPrompt(longText, QString(maxQuestionChars, u'в')) << 200;
        QTest::addRow("tags, many existing ones")
            << buildTagsPrompt(longText, QStringList(400, u"тег"_s)) << 200;
        // The empty-text summary prompt plus maxPromptTextChars + 1 characters: a text part one
        // past anything the builder would produce.
        QTest::addRow("text one past the clip") << buildSummaryPrompt(QString()) + clipped + u'ж' << 413;
        QTest::addRow("question too long")
            << buildAskPrompt(clipped, QString(maxQuestionChars + 1, u'в')) << 413;
        // With 2000 existing tags, the tag list alone makes the prompt too long, even for a short
        // text.
        QTest::addRow("too many existing tags")
            << buildTagsPrompt(u"текст"_s, QStringList(2000, u"тег"_s)) << 413;
        // A prompt of none of the application's forms is still bounded overall by maxPromptChars.
        QTest::addRow("unknown prompt past the limit") << QString(maxPromptChars + 1, u'x') << 413;
        QTest::addRow("a 4 MB article")
            << buildSummaryPrompt(QString()) + QString(4 * 1024 * 1024, u'a') << 413;
    }
    void boundsThePrompt() {
        QFETCH(QString, prompt);
        QFETCH(int, status);
        AiServiceSettings big = settings();
        big.maxBodyBytes = 64 * 1024 * 1024; // the prompt's own limit is what is tried here
        AiService service(big);
        const HttpReply reply = QCoro::waitFor(service.handle(request(generate(prompt))));
        QCOMPARE(reply.status, status);
        // Every prompt refusal must carry the same explanation.
        if (status == 413) {
            QVERIFY2(bodyOf(reply).at("error").get<std::string>().find("the application sends no more") !=
                         std::string::npos,
                     reply.body.constData());
        }
    }

    // Requests answered at once give what each gives alone.
    void answersManyAtOnce() {
        // Four workers let requests run side by side.
        AiServiceSettings four = settings();
        four.workers = 4;
        AiService service(four);
        const QString summary = buildSummaryPrompt(europe);
        const QString tags = buildTagsPrompt(europe, {});
        const QString ask = buildAskPrompt(europe, u"What was detected above Europa?"_s);
        // Each of the three prompt kinds four times. The twelve requests outnumber the workers,
        // and identical prompts are in flight together.
        const QStringList prompts{summary, tags, ask, summary, tags, ask,
                                  summary, tags, ask, summary, tags, ask};
        QStringList alone;
        // First each prompt is sent and awaited on its own, one after another, to get the
        // reference answers.
        for (const QString &prompt : prompts) {
            alone.append(
                QString::fromStdString(bodyOf(QCoro::waitFor(service.handle(request(generate(prompt)))))
                                           .at("response")
                                           .get<std::string>()));
        }
        const auto together = [&]() -> QCoro::Task<QStringList> {
            std::vector<QCoro::Task<HttpReply>> running;
            // All twelve handle calls are made before the first is awaited, so the requests can
            // overlap.
            for (const QString &prompt : prompts) {
                running.push_back(service.handle(request(generate(prompt))));
            }
            QStringList answers;
            // Awaiting in sending order puts each answer at its prompt's index. The comparison
            // therefore also shows that no answer went to another request.
            for (auto &task : running) {
                const HttpReply reply = co_await std::move(task);
                answers.append(QString::fromStdString(bodyOf(reply).at("response").get<std::string>()));
            }
            co_return answers;
        };
        QCOMPARE(QCoro::waitFor(together()), alone);
    }

    // Dictation recordings: the form the recorder writes is checked, and with no speech engine
    // installed a good recording is answered 503 with a JSON error.
    void speechRecordings_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("authorization");
        QTest::addColumn<int>("status");
        const QByteArray bearer = "Bearer " + token.toUtf8();
        const QByteArray octets = "application/octet-stream";
        // 32000 bytes: one second of 16 kHz mono 16-bit audio (16000 × 2 bytes).
        const QByteArray second = wav(1, 16000, 16, 32000);
        QTest::addRow("a second of the recorder's audio") << second << octets << bearer << 503;
        // Zero samples is still an accepted form, so the request reaches the absent speech engine
        // and gets 503.
        QTest::addRow("no samples") << wav(1, 16000, 16, 0) << octets << bearer << 503;
        QTest::addRow("stereo") << wav(2, 16000, 16, 64) << octets << bearer << 400;
        QTest::addRow("44.1 kHz") << wav(1, 44100, 16, 64) << octets << bearer << 400;
        QTest::addRow("8-bit") << wav(1, 16000, 8, 64) << octets << bearer << 400;
        QTest::addRow("floating point") << wav(1, 16000, 32, 64, 3) << octets << bearer << 400;
        // Ten bytes fewer than the data size the header declares.
        QTest::addRow("cut short") << second.left(second.size() - 10) << octets << bearer << 400;
        QTest::addRow("not a WAV file") << QByteArray("ID3\x04\0\0\0\0\0\0") << octets << bearer << 400;
        QTest::addRow("empty body") << QByteArray() << octets << bearer << 400;
        // 10 MiB of 16 kHz mono 16-bit samples is 10485760 / 32000 ≈ 328 seconds, past five
        // minutes and also past the 64 KiB body limit.
        QTest::addRow("longer than five minutes")
            << wav(1, 16000, 16, 10 * 1024 * 1024) << octets << bearer << 413;
        QTest::addRow("sent as JSON") << second << QByteArray("application/json") << bearer << 415;
        QTest::addRow("no credential") << second << octets << QByteArray() << 401;
        QTest::addRow("another credential") << second << octets << "Bearer " + QByteArray(48, '0') << 401;
    }
    void speechRecordings() {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, authorization);
        QFETCH(int, status);
        AiService service(settings());
        HttpRequest stt = request(body, authorization, "POST", u"/stt"_s);
        stt.headers.emplace_back("content-type", contentType);
        // The head is checked first, as the HTTP front would, and handle runs only when checkHead
        // accepts. A refusal from either step is then checked the same way.
        const auto head = service.checkHead(stt);
        const HttpReply reply = std::holds_alternative<HttpReply>(head) ? std::get<HttpReply>(head)
                                                                        : QCoro::waitFor(service.handle(stt));
        QCOMPARE(reply.status, status);
        // Every outcome, the 503 included, must carry a JSON "error".
        QVERIFY2(bodyOf(reply).contains("error"), reply.body.constData());
    }

    void theApplicationsClientTalksToIt() {
        AiService service(settings());
        server::HttpServer::Handlers handlers;
        handlers.handle = [&service](HttpRequest r) -> QCoro::Task<HttpReply> {
            QCoro::Task<HttpReply> answering = service.handle(std::move(r));
            co_return co_await std::move(answering);
        };
        handlers.checkHead = [&service](const HttpRequest &r) { return service.checkHead(r); };
        // Declared after the service, so it is destroyed first and its handlers never outlive the
        // service they refer to.
        server::HttpServer http(std::move(handlers), server::HttpLimits{});
        // Parented to the HTTP server, so it is deleted with it.
        auto *tcp = new QTcpServer(&http);
        // Listening on port 0 takes any free port; serverPort() reads the chosen one back for the
        // client's URL.
        QVERIFY(tcp->listen(QHostAddress::LocalHost));
        http.bind(tcp);
        AiClientOptions options;
        options.baseUrl = u"http://127.0.0.1:%1"_s.arg(tcp->serverPort());
        options.model = model;
        options.serviceToken = token;
        options.deadline = std::chrono::seconds(30);
        const AiClient client(options);

        // The summary's first sentence, up to ". ", must appear word for word in the source text.
        const Settled summary = settle(client.summarizeText(europe));
        QCOMPARE(summary.error, QString());
        QVERIFY(europe.contains(summary.value.section(u". "_s, 0, 0)));

        const Settled answer = settle(client.askAboutText(europe, u"What was detected above Europa?"_s));
        QVERIFY2(answer.value.contains(u"water vapour"_s), qPrintable(answer.value + answer.error));

        const auto tags = [&] {
            QStringList result;
            const auto wrapper = [](QCoro::Task<QStringList> inner) -> QCoro::Task<QStringList> {
                QStringList value = co_await std::move(inner);
                co_return value;
            };
            // The existing tag is passed in lower case, and the check below is that it is not
            // suggested again capitalised.
            result = QCoro::waitFor(wrapper(client.suggestTags(europe, {u"europa"_s})));
            return result;
        }();
        QVERIFY2(tags.size() >= 3, qPrintable(tags.join(u", "_s)));
        QVERIFY(!tags.contains(u"Europa"_s));

        // A client naming an unlisted model gets 404 from the service, which the client turns into
        // its own message naming the model.
        AiClientOptions wrongModel = options;
        wrongModel.model = u"llama3"_s;
        QCOMPARE(settle(AiClient(wrongModel).summarizeText(europe)).error,
                 u"Модель \"llama3\" не найдена на сервере."_s);
        // A wrong token of the right length gets 401, which the client reports with its token
        // message.
        AiClientOptions wrongToken = options;
        wrongToken.serviceToken = QString(48, u'0');
        QCOMPARE(settle(AiClient(wrongToken).summarizeText(europe)).error,
                 u"AI-сервер отклонил запрос (неверный токен)."_s);
    }

    void readsItsConfiguration_data() {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("error");
        // "models=a, b" must come back as two names, with the space after the comma dropped.
        QTest::addRow("complete") << "[ai]\nport=0\ntoken=" + token.toUtf8() + "\nmodels=a, b\n" << QString();
        QTest::addRow("no token") << QByteArray("[ai]\nport=0\n") << u"token is missing"_s;
        // A three-character token is reported with the same message as no token.
        QTest::addRow("short token") << QByteArray("[ai]\ntoken=abc\n") << u"token is missing"_s;
        // 99999 is above the largest TCP port, 65535.
        QTest::addRow("bad port") << "[ai]\nport=99999\ntoken=" + token.toUtf8() << u"port"_s;
        // A host name is refused; the setting takes an address.
        QTest::addRow("bad address") << "[ai]\nlisten_address=example.com\ntoken=" + token.toUtf8()
                                     << u"listen_address"_s;
        // The largest prompt the application sends fits in far less.
        QTest::addRow("body limit of megabytes")
            << "[ai]\nmax_body_kb=4096\ntoken=" + token.toUtf8() << u"max_body_kb"_s;
    }
    void readsItsConfiguration() {
        QFETCH(QByteArray, ini);
        QFETCH(QString, error);
        // The temporary directory and the file in it are removed when dir goes out of scope.
        QTemporaryDir dir;
        QFile file(dir.filePath(u"ai.ini"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(ini);
        file.close();
        const LoadedAiConfig loaded = loadAiConfig(file.fileName());
        if (error.isEmpty()) {
            QVERIFY2(loaded.config.has_value(), qPrintable(loaded.error));
            QCOMPARE(loaded.config->service.models, (QStringList{u"a"_s, u"b"_s}));
            QCOMPARE(loaded.config->service.token, token);
        } else {
            QVERIFY(!loaded.config);
            QVERIFY2(loaded.error.contains(error), qPrintable(loaded.error));
            // No error message may repeat the token.
            QVERIFY(!loaded.error.contains(token));
        }
    }
};

QTEST_GUILESS_MAIN(TstAiService)
#include "tst_ai_service.moc"
