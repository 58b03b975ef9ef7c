#include "ai_service.h"

#include "http/json_input.h"
#include "prompt_reader.h"

#include <QDateTime>
#include <QMessageAuthenticationCode>
#include <QtConcurrent/QtConcurrentRun>
#include <malloc.h>
#include <qcoro/qcorofuture.h>

namespace tavrin::ai {

namespace {

using server::HttpReply;
using server::HttpRequest;
using server::Json;
using server::jsonReply;

HttpReply error(int status, const std::string &message) {
    return jsonReply(status, Json{{"error", message}});
}

// Compares without leaking through timing how much of the credential matched: both sides are
// hashed first, so the comparison always runs over the same number of bytes.
bool sameSecret(const QByteArray &given, const QByteArray &expected) {
    const QByteArray key = QByteArrayLiteral("tavrin-ai-credential");
    const QByteArray a = QMessageAuthenticationCode::hash(given, key, QCryptographicHash::Sha256);
    const QByteArray b = QMessageAuthenticationCode::hash(expected, key, QCryptographicHash::Sha256);
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i) {
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    }
    return difference == 0;
}

} // namespace

QString oversizeReason(const QString &prompt) {
    if (prompt.size() > maxPromptChars) {
        return QStringLiteral("the prompt is longer than %1 characters").arg(maxPromptChars);
    }
    const Prompt read = readPrompt(prompt);
    const auto tooLong = [](const QString &part, qsizetype limit, const char *what) {
        return part.size() > limit
                   ? QStringLiteral("the %1 is longer than %2 characters").arg(QLatin1String(what)).arg(limit)
                   : QString();
    };
    if (const auto *ask = std::get_if<AskPrompt>(&read)) {
        const QString text = tooLong(ask->text, maxPromptTextChars, "text");
        return text.isEmpty() ? tooLong(ask->question, maxQuestionChars, "question") : text;
    }
    if (const auto *tags = std::get_if<TagsPrompt>(&read)) {
        const QString text = tooLong(tags->text, maxPromptTextChars, "text");
        return text.isEmpty() ? tooLong(tags->existingTags.join(QStringLiteral(", ")), maxExistingTagsChars,
                                        "list of existing tags")
                              : text;
    }
    if (const auto *summary = std::get_if<SummaryPrompt>(&read)) {
        return tooLong(summary->text, maxPromptTextChars, "text");
    }
    return {};
}

std::optional<QString> respondToPrompt(ExtractiveEngine &engine, const QString &prompt) {
    const Prompt read = readPrompt(prompt);
    if (const auto *ask = std::get_if<AskPrompt>(&read)) {
        return engine.answer(ask->text, ask->question);
    }
    if (const auto *tags = std::get_if<TagsPrompt>(&read)) {
        return engine.suggestTags(tags->text, tags->existingTags).join(QStringLiteral(", "));
    }
    if (const auto *summary = std::get_if<SummaryPrompt>(&read)) {
        return engine.summarize(summary->text);
    }
    return std::nullopt;
}

AiService::AiService(AiServiceSettings settings)
    : m_settings(std::move(settings))
    , m_engines(RussianDictionary::standard()) {
    m_workers.setMaxThreadCount(std::max(1, m_settings.workers));
    // Workers keep their thread between requests; engines are kept by the pool anyway.
    m_workers.setExpiryTimeout(-1);
}

std::variant<HttpReply, qint64> AiService::checkHead(const HttpRequest &request) const {
    if (request.path != QLatin1String("/api/generate")) {
        return error(404, "not found");
    }
    if (request.method != "POST") {
        HttpReply reply = error(405, "method not allowed");
        reply.setHeader("Allow", "POST");
        return reply;
    }
    if (m_settings.token.isEmpty() ||
        !sameSecret(request.header("authorization"), "Bearer " + m_settings.token.toUtf8())) {
        HttpReply reply = error(401, "unauthorized");
        reply.setHeader("WWW-Authenticate", "Bearer");
        return reply;
    }
    return m_settings.maxBodyBytes;
}

QCoro::Task<HttpReply> AiService::handle(HttpRequest request) {
    // The head check has run, but a caller may hand requests in directly.
    if (auto refusal = checkHead(request); std::holds_alternative<HttpReply>(refusal)) {
        co_return std::get<HttpReply>(std::move(refusal));
    }
    if (request.body.size() > m_settings.maxBodyBytes) {
        co_return error(413, "request body too large");
    }
    const std::optional<Json> body = server::parseClientJson(request.body);
    request.body.clear();
    if (!body || !body->is_object()) {
        co_return error(400, "the body must be a JSON object");
    }
    const auto model = body->find("model");
    if (model == body->end() || !model->is_string()) {
        co_return error(400, "model must be text");
    }
    const auto prompt = body->find("prompt");
    if (prompt == body->end() || !prompt->is_string()) {
        co_return error(400, "prompt must be text");
    }
    if (const auto stream = body->find("stream");
        stream != body->end() && !(stream->is_boolean() && !*stream)) {
        co_return error(400, "only \"stream\": false is supported");
    }
    const std::string modelName = model->get<std::string>();
    if (!m_settings.models.contains(QString::fromStdString(modelName))) {
        co_return error(404, "model \"" + modelName + "\" not found");
    }
    QString promptText = QString::fromStdString(prompt->get<std::string>());
    if (const QString reason = oversizeReason(promptText); !reason.isEmpty()) {
        co_return error(413, reason.toStdString() + "; the application sends no more");
    }
    QFuture<std::optional<QString>> answering =
        QtConcurrent::run(&m_workers, [this, promptText = std::move(promptText)]() {
            std::optional<QString> response;
            {
                EnginePool::Lease lease = m_engines.acquire();
                response = respondToPrompt(lease.engine(), promptText);
            }
            // The request's words and sentences are freed; hand the pages back to the system
            // rather than keep them in this thread's arena.
            malloc_trim(0);
            return response;
        });
    const std::optional<QString> response = co_await answering;
    if (!response) {
        co_return error(400, "this service answers only the summary, tags and question prompts of Tavrin; it "
                             "extracts from the text it is given and does not generate free text");
    }
    co_return jsonReply(
        200, Json{{"model", modelName},
                  {"created_at", QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString()},
                  {"response", response->toStdString()},
                  {"done", true}});
}

} // namespace tavrin::ai
