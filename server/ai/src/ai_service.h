#pragma once

// The local text-generation service: the `/api/generate` protocol of the application's AI
// features (bearer credential, {"model", "prompt", "stream": false} in, {"response": ...} out)
// answered by the extractive engine. It recognises the application's three prompts; any other
// prompt is refused with 400, and one larger than the application ever sends with 413. Requests
// run on worker threads, each with an engine of its own, so one long request holds up no other.
//
// `/stt` takes the dictation recordings (the same credential, the WAV bytes as
// application/octet-stream). No speech engine with a Russian model can be installed from the
// distribution's packages, so after checking the recording it answers 503 with a JSON error.

#include "engine_pool.h"
#include "extractive_engine.h"
#include "http/http_types.h"

#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <qcoro/qcorotask.h>
#include <variant>

namespace tavrin::ai {

struct AiServiceSettings {
    QString token;      // the bearer credential requests must carry; never logged
    QStringList models; // the model names the service answers to
    // The largest prompt is about 13,000 characters (see prompt limits in the service); written in
    // JSON with every character escaped it stays under this.
    qint64 maxBodyBytes = 128 * 1024;
    int workers = 4; // requests answered at once
    // Five minutes of the recorder's audio (32,000 bytes a second) and its header.
    qint64 maxAudioBytes = 10 * 1024 * 1024;
};

// What the application sends at most: it clips the article text to 6,000 UTF-16 code units.
inline constexpr qsizetype maxPromptTextChars = 6000;
inline constexpr qsizetype maxQuestionChars = 2000;
inline constexpr qsizetype maxExistingTagsChars = 4000;
// The three parts and the prompts' own wording; a longer prompt is refused before it is read.
inline constexpr qsizetype maxPromptChars =
    maxPromptTextChars + maxQuestionChars + maxExistingTagsChars + 1000;

// Why a prompt of the three is larger than the application sends, or "" when it is not.
QString oversizeReason(const QString &prompt);

// The engine's answer to a prompt, or none when the prompt is not one of the three.
std::optional<QString> respondToPrompt(ExtractiveEngine &engine, const QString &prompt);

using HttpReplyOrLimit = std::variant<server::HttpReply, qint64>;

class AiService {
public:
    explicit AiService(AiServiceSettings settings);

    // Before the body is read: a refusal (wrong path, method or credential), or the largest body
    // the request may carry.
    HttpReplyOrLimit checkHead(const server::HttpRequest &request) const;
    // Checks the request on the calling thread, then answers it on a worker.
    QCoro::Task<server::HttpReply> handle(server::HttpRequest request);

private:
    HttpReplyOrLimit checkGenerateHead(const server::HttpRequest &request) const;
    HttpReplyOrLimit checkSpeechHead(const server::HttpRequest &request) const;
    server::HttpReply transcribe(const server::HttpRequest &request) const;

    AiServiceSettings m_settings;
    EnginePool m_engines;
    QThreadPool m_workers;
};

} // namespace tavrin::ai
