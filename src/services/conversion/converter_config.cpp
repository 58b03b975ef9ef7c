/*
 * Builds the converter service settings from values compiled into the build, then lets start-up
 * env text override them: applyEnvText replaces the URL or the token only when its key is present,
 * so a missing key keeps the build value.
 */
#include "services/conversion/converter_config.h"

#include "platform/env_text.h"
#include "services/conversion/converter_build_config.h"

namespace tavrin {

ConverterServiceConfig ConverterServiceConfig::fromBuild() {
    return ConverterServiceConfig{QString::fromUtf8(build::converterServiceUrl),
                                  QString::fromUtf8(build::converterToken)};
}

void ConverterServiceConfig::applyEnvText(const QByteArray &text) {
    const QHash<QString, QString> values = parseEnvText(text);
    if (const auto url = values.find(QStringLiteral("TAVRIN_CONVERTER_URL")); url != values.end()) {
        baseUrl = *url;
    }
    if (const auto key = values.find(QStringLiteral("TAVRIN_CONVERTER_TOKEN")); key != values.end()) {
        token = *key;
    }
}

} // namespace tavrin
