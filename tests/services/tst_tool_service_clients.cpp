// The document-converter and speech-to-text clients against a loopback service standing in for
// the operator's: the requests they send, and each answer mapped to its result or message.
#include "services/ai/speech_to_text_client.h"
#include "services/conversion/converter_config.h"
#include "services/conversion/document_converter.h"
#include "support/loopback_http_server.h"
#include "support/run_to_end.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace tavrin;
using tavrin::test::LoopbackHttpServer;
using tavrin::test::ScriptedResponse;
using tavrin::test::settle;

namespace {

const QString converterToken = u"c0ffee0123456789abcdef0123456789abcdef0123456789"_s;
const QString aiToken = u"0123456789abcdef0123456789abcdef0123456789abcdef"_s;

QString baseOf(const LoopbackHttpServer &server) {
    return u"http://127.0.0.1:%1"_s.arg(server.port());
}

DocumentConverterOptions converterFor(const QString &base,
                                      std::optional<QString> userToken = u"user-access"_s,
                                      std::chrono::milliseconds deadline = 20s) {
    DocumentConverterOptions options;
    options.baseUrl = base;
    options.serviceToken = converterToken;
    options.userAccessToken = [userToken] { return userToken; };
    options.deadline = deadline;
    return options;
}

SpeechToTextOptions speechFor(const QString &base, std::chrono::milliseconds deadline = 20s) {
    SpeechToTextOptions options;
    options.baseUrl = base;
    options.serviceToken = aiToken;
    options.userAccessToken = [] { return std::optional<QString>(u"user-access"_s); };
    options.deadline = deadline;
    return options;
}

const QUrl source(u"http://127.0.0.1:1/storage/v1/object/sign/bookmark-files/u/a.docx?token=x&t=1"_s);

} // namespace

class TstToolServiceClients : public QObject {
    Q_OBJECT

private slots:
    // One successful conversion: checks both the bytes handed back and the single request the
    // client sent, with its method, path, both credentials and JSON content type.
    void converterSendsTheSourceAndTarget() {
        LoopbackHttpServer server;
        server.setRoute("/convert",
                        ScriptedResponse{200, {{"Content-Type", "application/pdf"}}, "%PDF-1.7 body"});
        const DocumentConverter converter(converterFor(baseOf(server)));
        // settle drives the asynchronous call to completion and splits the outcome into a value,
        // the error text, and whether the exception was of the named type.
        const auto result =
            settle<ConversionResult, ConversionException>(converter.convertRemotely(source, u"pdf"_s));
        QCOMPARE(result.error, QString());
        QCOMPARE(result.value->bytes, QByteArray("%PDF-1.7 body"));
        QCOMPARE(server.requests().size(), 1);
        const auto &request = server.requests().front();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.target, QByteArray("/convert"));
        QCOMPARE(request.header("Authorization"), "Bearer " + converterToken.toUtf8());
        QCOMPARE(request.header("X-User-Token"), QByteArray("user-access"));
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
        // The body is checked through conversionRequestBody rather than the captured request, and
        // the expected bytes fix the key order (source_url first, then to) and keep the source's
        // query string verbatim.
        QCOMPARE(conversionRequestBody(source, u"pdf"_s),
                 QByteArray("{\"source_url\":\"http://127.0.0.1:1/storage/v1/object/sign/bookmark-files/u/"
                            "a.docx?token=x&t=1\",\"to\":\"pdf\"}"));
    }

    // Each row pairs a requested target and a server status with either the extension and MIME
    // type the result should carry or the expected error message; an empty message marks a success
    // row.
    void converterAnswers_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("mime");
        QTest::addColumn<QString>("message");
        QTest::addRow("pdf") << u"pdf"_s << 200 << u"pdf"_s << u"application/pdf"_s << QString();
        QTest::addRow("text") << u"txt"_s << 200 << u"txt"_s << u"text/plain"_s << QString();
        // A png target comes back as a zip result, so the result's extension and type follow the
        // requested target.
        QTest::addRow("page images are a zip")
            << u"png"_s << 200 << u"zip"_s << u"application/zip"_s << QString();
        // Any non-200 status turns into one message that carries the status number, whatever the
        // target.
        QTest::addRow("500") << u"pdf"_s << 500 << QString() << QString()
                             << u"Сервер конвертации вернул 500"_s;
        QTest::addRow("401") << u"txt"_s << 401 << QString() << QString()
                             << u"Сервер конвертации вернул 401"_s;
        QTest::addRow("400") << u"png"_s << 400 << QString() << QString()
                             << u"Сервер конвертации вернул 400"_s;
        // docx is refused even though the row's status is 200, so the rejection does not depend on
        // the server's answer.
        QTest::addRow("unknown target")
            << u"docx"_s << 200 << QString() << QString() << u"Неизвестный формат: docx"_s;
    }
    void converterAnswers() {
        QFETCH(QString, target);
        QFETCH(int, status);
        QFETCH(QString, extension);
        QFETCH(QString, mime);
        QFETCH(QString, message);
        LoopbackHttpServer server;
        // The content type of the answer is not looked at.
        server.setRoute("/convert", ScriptedResponse{status, {{"Content-Type", "text/html"}}, "converted"});
        const DocumentConverter converter(converterFor(baseOf(server)));
        const auto result =
            settle<ConversionResult, ConversionException>(converter.convertRemotely(source, target));
        // Failure rows must raise the converter's own exception type, not just any exception whose
        // text matches.
        if (!message.isEmpty()) {
            QCOMPARE(result.error, message);
            QVERIFY(result.ownException);
            return;
        }
        QCOMPARE(result.error, QString());
        QCOMPARE(result.value->extension, extension);
        QCOMPARE(result.value->mimeType, mime);
        QCOMPARE(result.value->bytes, QByteArray("converted"));
    }

    // The kind numbers drive the branches below: 0 and 1 break the answer on the server side, 2
    // moves the address to another loopback port, 3 to a non-loopback plain-http host, and 4
    // removes the service token.
    void converterUnreachable_data() {
        QTest::addColumn<int>("kind");
        QTest::addRow("closed without an answer") << 0;
        QTest::addRow("past the deadline") << 1;
        QTest::addRow("nothing listening") << 2;
        QTest::addRow("credentials over plain http elsewhere") << 3;
        QTest::addRow("no credential configured") << 4;
    }
    void converterUnreachable() {
        QFETCH(int, kind);
        LoopbackHttpServer server;
        // For kind 1 the 2 s delay is well past the 300 ms deadline set below, so the late body is
        // never read.
        ScriptedResponse response{200, {}, "late"};
        response.closeWithoutAnswer = kind == 0;
        response.delay = kind == 1 ? 2s : 0ms;
        server.setRoute("/convert", response);
        QString base = baseOf(server);
        if (kind == 2) {
            // The probe listens on a fresh loopback port but no code ever answers there, so the
            // request to it cannot succeed.
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            base = u"http://127.0.0.1:%1"_s.arg(probe.serverPort());
        } else if (kind == 3) {
            // A plain-http address off the loopback host: the request must not go out carrying
            // credentials.
            base = u"http://converter.example"_s;
        }
        DocumentConverterOptions options = converterFor(base, u"user-access"_s, 300ms);
        if (kind == 4) {
            // With the service token cleared there is no credential to send.
            options.serviceToken.clear();
        }
        const DocumentConverter converter(options);
        const auto result =
            settle<ConversionResult, ConversionException>(converter.convertRemotely(source, u"pdf"_s));
        // All five kinds end in the same connection message, so callers cannot tell them apart.
        QCOMPARE(result.error, u"Не удалось связаться с сервером конвертации."_s);
        // Only kinds 3 and 4 promise that nothing reached the scripted server; kinds 0 and 1 did
        // send their request to it.
        if (kind >= 3) {
            QCOMPARE(server.requests().size(), 0);
        }
    }

    // A user-token callback that returns nullopt still lets the conversion succeed, with the user
    // header comparing as empty.
    void converterLeavesOutTheUserTokenWithoutASession() {
        LoopbackHttpServer server;
        server.setRoute("/convert", ScriptedResponse{200, {}, "x"});
        const DocumentConverter converter(converterFor(baseOf(server), std::nullopt));
        // The extra parentheses keep the template argument commas from splitting the QVERIFY macro
        // arguments.
        QVERIFY((settle<ConversionResult, ConversionException>(converter.convertRemotely(source, u"txt"_s))
                     .value));
        QCOMPARE(server.requests().front().header("X-User-Token"), QByteArray());
    }

    // Values set at build time are overridden by the env text: lines with keys the converter does
    // not use are skipped, and the single quotes around a value are stripped.
    void converterConfigFromTheEnvFile() {
        ConverterServiceConfig config{u"http://build"_s, u"build-token"_s};
        config.applyEnvText("TAVRIN_AI_TOKEN=ai\nTAVRIN_CONVERTER_URL=http://127.0.0.1:9\n"
                            "TAVRIN_CONVERTER_TOKEN='conv'\n");
        QCOMPARE(config.baseUrl, u"http://127.0.0.1:9"_s);
        QCOMPARE(config.token, u"conv"_s);
    }

    // The recording goes out as raw octet-stream with a Content-Length equal to its size, and the
    // transcript comes back with its surrounding spaces and newline trimmed.
    void speechSendsTheRecording() {
        LoopbackHttpServer server;
        server.setRoute("/stt", ScriptedResponse{200,
                                                 {{"Content-Type", "application/json"}},
                                                 "{\"text\":\"  тестовая фраза \\n\"}"});
        const SpeechToTextClient client(speechFor(baseOf(server)));
        const QByteArray wav = "RIFF....WAVEfmt data";
        const auto result = settle<QString, SpeechToTextException>(client.transcribeAudio(wav));
        QCOMPARE(result.error, QString());
        QCOMPARE(*result.value, u"тестовая фраза"_s);
        const auto &request = server.requests().front();
        QCOMPARE(request.target, QByteArray("/stt"));
        QCOMPARE(request.header("Content-Type"), QByteArray("application/octet-stream"));
        QCOMPARE(request.header("Authorization"), "Bearer " + aiToken.toUtf8());
        QCOMPARE(request.header("X-User-Token"), QByteArray("user-access"));
        QCOMPARE(request.header("Content-Length"), QByteArray::number(wav.size()));
    }

    // The own column says whether the failure must be the speech client's own exception type: the
    // status rows are, while the malformed-body rows fail with some other exception.
    void speechAnswers_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("own");
        // An empty, null or missing text field all give an empty transcript rather than an error.
        QTest::addRow("silence") << 200 << QByteArray("{\"text\":\"\"}") << u""_s << QString() << false;
        QTest::addRow("text null") << 200 << QByteArray("{\"text\":null}") << u""_s << QString() << false;
        QTest::addRow("text missing") << 200 << QByteArray("{\"other\":1}") << u""_s << QString() << false;
        QTest::addRow("500") << 500 << QByteArray("{}") << QString() << u"Сервер распознавания вернул 500"_s
                             << true;
        // The error field in the JSON body is not shown; only the status reaches the message.
        QTest::addRow("503 without a recogniser")
            << 503 << QByteArray("{\"error\":\"no Russian speech recogniser is installed\"}") << QString()
            << u"Сервер распознавания вернул 503"_s << true;
        QTest::addRow("not JSON") << 200 << QByteArray("<html>") << QString()
                                  << u"Speech answer is not a JSON object"_s << false;
        QTest::addRow("text a number") << 200 << QByteArray("{\"text\":5}") << QString()
                                       << u"Speech answer's text is not text"_s << false;
        // The \xff byte inside the JSON string is not valid UTF-8, and the client rejects the
        // answer with its own message.
        QTest::addRow("not UTF-8") << 200 << QByteArray("{\"text\":\"\xff\"}") << QString()
                                   << u"Speech answer is not UTF-8"_s << false;
    }
    void speechAnswers() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        QFETCH(QString, error);
        QFETCH(bool, own);
        LoopbackHttpServer server;
        server.setRoute("/stt", ScriptedResponse{status, {{"Content-Type", "application/json"}}, body});
        const SpeechToTextClient client(speechFor(baseOf(server)));
        const auto result = settle<QString, SpeechToTextException>(client.transcribeAudio("RIFF"));
        QCOMPARE(result.error, error);
        QCOMPARE(result.ownException, own);
        if (error.isEmpty()) {
            QCOMPARE(*result.value, text);
        }
    }

    // Two ways to the same message: a delayed answer past the 300 ms deadline, and a non-loopback
    // plain-http address with the default deadline.
    void speechUnreachable() {
        LoopbackHttpServer server;
        ScriptedResponse slow{200, {}, "{\"text\":\"late\"}"};
        slow.delay = 2s;
        server.setRoute("/stt", slow);
        const SpeechToTextClient client(speechFor(baseOf(server), 300ms));
        QCOMPARE((settle<QString, SpeechToTextException>(client.transcribeAudio("RIFF")).error),
                 u"Не удалось связаться с сервером распознавания."_s);
        const SpeechToTextClient elsewhere(speechFor(u"http://stt.example"_s));
        QCOMPARE((settle<QString, SpeechToTextException>(elsewhere.transcribeAudio("RIFF")).error),
                 u"Не удалось связаться с сервером распознавания."_s);
    }
};

QTEST_GUILESS_MAIN(TstToolServiceClients)
#include "tst_tool_service_clients.moc"
