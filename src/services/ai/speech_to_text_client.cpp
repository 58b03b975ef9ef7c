/*
 * Sends one WAV recording to the speech-to-text service and returns the reply as text or throws a
 * SpeechToTextException. The HTTP exchange is left to postToService and the JSON reading to the
 * helper the AI client also uses.
 */
#include "services/ai/speech_to_text_client.h"

#include "services/service_post.h"

namespace tavrin {

QString speechConnectionFailedMessage() {
    return QStringLiteral("Не удалось связаться с сервером распознавания.");
}

QString speechStatusMessage(int status) {
    return QStringLiteral("Сервер распознавания вернул %1").arg(status);
}

QString speechResponseText(const QByteArray &body) {
    return answerMemberText(body, "text", "Speech answer");
}

SpeechToTextClient::SpeechToTextClient(SpeechToTextOptions options)
    : m_options(std::move(options)) {}

QCoro::Task<QString> SpeechToTextClient::transcribeAudio(QByteArray wav) const {
    // StrictMode refuses a malformed base address, so a bad address fails here before anything is
    // sent.
    const QUrl url(m_options.baseUrl + QStringLiteral("/stt"), QUrl::StrictMode);
    // An address that may not carry the credentials, or an empty service credential, shows the
    // user the same connection failure.
    if (!url.isValid() || url.host().isEmpty() || !aiUrlMayCarrySecrets(url) ||
        m_options.serviceToken.isEmpty()) {
        throw SpeechToTextException(speechConnectionFailedMessage());
    }
    const std::optional<QString> userToken =
        m_options.userAccessToken ? m_options.userAccessToken() : std::optional<QString>();
    ServicePost post{url, QByteArrayLiteral("application/octet-stream"), std::move(wav),
                     aiRequestHeaders(m_options.serviceToken, userToken)};
    QCoro::Task<std::optional<HttpResponse>> sending =
        postToService(std::move(post), HttpLimits{m_options.deadline, m_options.maxAnswerBytes});
    const std::optional<HttpResponse> response = co_await std::move(sending);
    // An empty result from postToService means no answer arrived.
    if (!response) {
        throw SpeechToTextException(speechConnectionFailedMessage());
    }
    if (response->status() != 200) {
        throw SpeechToTextException(speechStatusMessage(response->status()));
    }
    // The status is checked first, so an oversized error answer still reports its status; an
    // oversized 200 throws a plain runtime_error instead.
    if (response->bodyTruncated) {
        throw std::runtime_error("Speech answer too large");
    }
    co_return speechResponseText(response->body);
}

} // namespace tavrin
