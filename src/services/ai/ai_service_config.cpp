/*
 * Builds the AI service settings from the compiled-in build values. An env file's text can then
 * override either one, and a key the file does not name leaves its build value in place.
 */
#include "services/ai/ai_service_config.h"

#include "platform/env_text.h"
#include "services/ai/ai_build_config.h"

namespace tavrin {

AiServiceConfig AiServiceConfig::fromBuild() {
    return AiServiceConfig{QString::fromUtf8(build::aiServiceUrl), QString::fromUtf8(build::aiToken)};
}

void AiServiceConfig::applyEnvText(const QByteArray &text) {
    const QHash<QString, QString> values = parseEnvText(text);
    if (const auto url = values.find(QStringLiteral("TAVRIN_AI_URL")); url != values.end()) {
        baseUrl = *url;
    }
    if (const auto key = values.find(QStringLiteral("TAVRIN_AI_TOKEN")); key != values.end()) {
        token = *key;
    }
}

} // namespace tavrin
