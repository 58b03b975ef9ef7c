#pragma once

// Where the document-converter service is and the bearer credential it wants (its own, not the
// AI service's). Both come from the build configuration (the credential has no default in the
// repository) and can be replaced at start-up from the env file that names the backend. The
// credential is a secret: it is never logged or shown.

#include <QByteArray>
#include <QString>

namespace tavrin {

struct ConverterServiceConfig {
    QString baseUrl;
    QString token;

    static ConverterServiceConfig fromBuild();

    // Takes TAVRIN_CONVERTER_URL and TAVRIN_CONVERTER_TOKEN from KEY=VALUE lines.
    void applyEnvText(const QByteArray &text);
};

} // namespace tavrin
