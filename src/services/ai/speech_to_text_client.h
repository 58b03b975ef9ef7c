#pragma once

// The client of the operator's speech-to-text service, which lives beside the text-generation
// service: the raw bytes of a WAV recording go in one POST to "<AI service base URL>/stt" with the
// AI service's bearer credential and the user's access token, the recognised `text` comes back.
// The address is the build's (or the start-up env file's), never the `ai_endpoint` preference.
//
// The credentials go only over https, or over plain http to this machine, never follow a
// redirect, and appear in no message.

#include "services/ai/ai_client.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <chrono>
#include <stdexcept>

namespace tavrin {

// A failure of the speech-to-text service with its ready Russian message.
class SpeechToTextException : public std::runtime_error {
public:
    explicit SpeechToTextException(const QString &message)
        : std::runtime_error(message.toStdString())
        , m_message(message) {}
    const QString &message() const noexcept { return m_message; }

private:
    QString m_message;
};

QString speechConnectionFailedMessage(); // "Не удалось связаться с сервером распознавания."
QString speechStatusMessage(int status); // "Сервер распознавания вернул <status>"

// The text of a 200 answer: `text` trimmed, "" when missing or null. Throws std::runtime_error
// (not SpeechToTextException) for a body that is not UTF-8, not a JSON object, nested too deep, or
// whose `text` is not text.
QString speechResponseText(const QByteArray &body);

struct SpeechToTextOptions {
    QString baseUrl;
    QString serviceToken;
    UserAccessToken userAccessToken;
    std::chrono::milliseconds deadline{std::chrono::seconds(60)};
    qint64 maxAnswerBytes = 1024 * 1024;
};

class SpeechToTextClient {
public:
    explicit SpeechToTextClient(SpeechToTextOptions options);

    // The recognised text, trimmed; empty when nothing was recognised.
    QCoro::Task<QString> transcribeAudio(QByteArray wav) const;

private:
    SpeechToTextOptions m_options;
};

} // namespace tavrin
