#include "services/ai/ai_service_config.h"

#include "platform/env_text.h"
#include "services/ai/ai_build_config.h"

#include <QFile>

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

std::optional<QString> AiServiceConfig::applyEnvFile(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QStringLiteral("cannot read the env file %1: %2").arg(path, file.errorString());
    }
    applyEnvText(file.readAll());
    return std::nullopt;
}

} // namespace tavrin
