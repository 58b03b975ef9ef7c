/*
 * Serves two paths. `/api/generate` answers the application's summary, tags and question prompts
 * with the extractive engine. `/stt` only validates a WAV recording and then reports that no
 * speech engine is present. checkHead runs before the body is read and yields a refusal or a body
 * size limit. handle repeats that check, parses and validates the JSON, rejects oversized prompts,
 * then runs the engine on the thread pool with a leased engine and resumes to build the reply. The
 * prompt is parsed once for the size check and again on the worker.
 */
#include "ai_service.h"

#include "http/bearer_credential.h"
#include "http/json_input.h"
#include "prompt_reader.h"
#include "wav_check.h"

#include <QDateTime>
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

} // namespace

// The cheap whole-length check comes first, so an enormous prompt is never parsed. After that, the
// first oversized part of the recognised prompt is reported. For example, a summary prompt with
// 6001 text characters yields "the text is longer than 6000 characters". An unrecognised prompt
// returns "", which leaves its refusal to respondToPrompt.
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

// Suggested tags are returned as one string joined with ", ". Any prompt kind other than the three
// gives nullopt, which handle turns into a 400.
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
    // At least one thread even when the settings ask for zero or fewer workers.
    m_workers.setMaxThreadCount(std::max(1, m_settings.workers));
    // Workers keep their thread between requests; engines are kept by the pool anyway.
    m_workers.setExpiryTimeout(-1);
}

// Any path other than these two gets 404, whatever the method.
HttpReplyOrLimit AiService::checkHead(const HttpRequest &request) const {
    if (request.path == QLatin1String("/api/generate")) {
        return checkGenerateHead(request);
    }
    if (request.path == QLatin1String("/stt")) {
        return checkSpeechHead(request);
    }
    return error(404, "not found");
}

// The method is checked before the credential, so an unauthenticated GET gets 405 rather than 401.
// On success the result is the body limit, not a reply.
HttpReplyOrLimit AiService::checkGenerateHead(const HttpRequest &request) const {
    if (request.method != "POST") {
        HttpReply reply = error(405, "method not allowed");
        reply.setHeader("Allow", "POST");
        return reply;
    }
    if (!server::carriesBearer(request, m_settings.token)) {
        return server::unauthorizedReply();
    }
    return m_settings.maxBodyBytes;
}

HttpReplyOrLimit AiService::checkSpeechHead(const HttpRequest &request) const {
    HttpReplyOrLimit decision = checkGenerateHead(request);
    if (std::holds_alternative<HttpReply>(decision)) {
        return decision;
    }
    // Only the media type is compared, lowercased and without parameters.
    // "Application/Octet-Stream; x=1" therefore passes.
    const QByteArray type = request.header("content-type").split(';').first().trimmed().toLower();
    if (type != "application/octet-stream") {
        return error(415, "the recording must be sent as application/octet-stream");
    }
    return m_settings.maxAudioBytes;
}

// Every path through here ends in an error: 400 for a bad recording, otherwise 503.
HttpReply AiService::transcribe(const HttpRequest &request) const {
    if (const WavCheck wav = checkSpeechWav(request.body); !wav.problem.isEmpty()) {
        return error(400, "the recording must be a WAV file of 16-bit PCM, 16000 Hz, mono: " +
                              wav.problem.toStdString());
    }
    return error(503, "speech recognition is not available: this server has no speech engine with a "
                      "Russian model installed");
}

QCoro::Task<HttpReply> AiService::handle(HttpRequest request) {
    // The head check has run, but a caller may hand requests in directly.
    if (auto refusal = checkHead(request); std::holds_alternative<HttpReply>(refusal)) {
        co_return std::get<HttpReply>(std::move(refusal));
    }
    if (request.path == QLatin1String("/stt")) {
        // The size is checked again because a request handed in directly never had the head's
        // limit applied while its body was read.
        co_return request.body.size() > m_settings.maxAudioBytes ? error(413, "the recording is too long")
                                                                 : transcribe(request);
    }
    auto read = server::jsonObjectBody(request.body, m_settings.maxBodyBytes);
    // The raw bytes are no longer needed once parsed. Clearing them frees the memory before the
    // wait on the worker.
    request.body.clear();
    if (auto *refusal = std::get_if<HttpReply>(&read)) {
        co_return std::move(*refusal);
    }
    const Json *body = &std::get<Json>(read);
    const std::string *model = server::textMember(*body, "model");
    if (!model) {
        co_return error(400, "model must be text");
    }
    const std::string *prompt = server::textMember(*body, "prompt");
    if (!prompt) {
        co_return error(400, "prompt must be text");
    }
    // An absent "stream" or false is allowed. true, or a non-boolean such as the string "false",
    // gets 400.
    if (const auto stream = body->find("stream");
        stream != body->end() && !(stream->is_boolean() && !*stream)) {
        co_return error(400, "only \"stream\": false is supported");
    }
    const std::string modelName = *model;
    // The requested name must match a configured name exactly.
    if (!m_settings.models.contains(QString::fromStdString(modelName))) {
        co_return error(404, "model \"" + modelName + "\" not found");
    }
    QString promptText = QString::fromStdString(*prompt);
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
    // nullopt means the prompt was none of the three kinds.
    if (!response) {
        co_return error(400, "this service answers only the summary, tags and question prompts of Tavrin; it "
                             "extracts from the text it is given and does not generate free text");
    }
    // created_at is the current UTC time in ISO form with milliseconds.
    co_return jsonReply(
        200, Json{{"model", modelName},
                  {"created_at", QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString()},
                  {"response", response->toStdString()},
                  {"done", true}});
}

} // namespace tavrin::ai
