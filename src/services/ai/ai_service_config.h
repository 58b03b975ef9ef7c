#pragma once

// Where the text-generation service is and the bearer credential it wants. Both come from the
// build configuration (the credential has no default in the repository) and can be replaced at
// start-up from the same env file that names the backend (the local run points the application
// at its own service this way). The credential is a secret: it is never logged or shown.

#include <QByteArray>
#include <QString>
#include <optional>

namespace tavrin {

struct AiServiceConfig {
    QString baseUrl; // the default of the `ai_endpoint` preference
    QString token;   // "Authorization: Bearer <token>"; shared with speech-to-text

    static AiServiceConfig fromBuild();

    // Takes TAVRIN_AI_URL and TAVRIN_AI_TOKEN from KEY=VALUE lines; other keys, blank lines and
    // '#' comments are skipped, matching quotes around a value are dropped.
    void applyEnvText(const QByteArray &text);
};

} // namespace tavrin
