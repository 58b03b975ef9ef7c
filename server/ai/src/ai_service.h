#pragma once

// The local text-generation service: the `/api/generate` protocol of the application's AI
// features (bearer credential, {"model", "prompt", "stream": false} in, {"response": ...} out)
// answered by the extractive engine. It recognises the application's three prompts; any other
// prompt is refused with 400.

#include "extractive_engine.h"
#include "http/http_types.h"

#include <QString>
#include <QStringList>
#include <variant>

namespace tavrin::ai {

struct AiServiceSettings {
    QString token;      // the bearer credential requests must carry; never logged
    QStringList models; // the model names the service answers to
    qint64 maxBodyBytes = 4 * 1024 * 1024;
};

// The engine's answer to a prompt, or none when the prompt is not one of the three.
std::optional<QString> respondToPrompt(ExtractiveEngine &engine, const QString &prompt);

class AiService {
public:
    explicit AiService(AiServiceSettings settings);

    // Before the body is read: a refusal (wrong path, method or credential), or the largest body
    // the request may carry.
    std::variant<server::HttpReply, qint64> checkHead(const server::HttpRequest &request) const;
    server::HttpReply handle(const server::HttpRequest &request);

private:
    AiServiceSettings m_settings;
    ExtractiveEngine m_engine;
};

} // namespace tavrin::ai
