#pragma once

// The client of the operator's text-generation service: one POST of a prompt to
// "<base URL>/api/generate", the answer's `response` text back, and every failure as an
// AiException with the Russian sentence the screens show. The three AI features (question,
// tags, summary) build their prompt, send it and clean the answer.
//
// The bearer credential and the user's access token are secrets: they go only over https, or
// over plain http to this machine, never follow a redirect, and appear in no message.

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

class QNetworkAccessManager;

namespace tavrin {

// A failure of the AI service with its ready Russian message.
class AiException : public std::runtime_error {
public:
    explicit AiException(const QString &message)
        : std::runtime_error(message.toStdString())
        , m_message(message) {}
    const QString &message() const noexcept { return m_message; }

private:
    QString m_message;
};

// The four messages of the service's failures.
QString aiConnectionFailedMessage(); // "Не удалось связаться с AI-сервером."
QString aiTokenRejectedMessage(); // "AI-сервер отклонил запрос (неверный токен)."
QString aiModelNotFoundMessage(const QString &model); // Модель "<model>" не найдена на сервере.
QString aiStatusMessage(int status);                  // "AI-сервер вернул <status>"

// The access token of the signed-in user's session; none when nobody is signed in.
using UserAccessToken = std::function<std::optional<QString>()>;

// The two service headers: "Authorization: Bearer <token>" and, with a session,
// "X-User-Token: <access token>" (left out without one).
QList<std::pair<QByteArray, QByteArray>> aiRequestHeaders(const QString &serviceToken,
                                                          const std::optional<QString> &userToken);

// The JSON body of one request: {"model": ..., "prompt": ..., "stream": false}, UTF-8.
QByteArray aiGenerateBody(const QString &model, const QString &prompt);

// The text of a 200 answer: `response` trimmed, "" when missing or null. Throws
// std::runtime_error (not AiException) for a body that is not UTF-8, not a JSON object, nested
// too deep, or whose `response` is not text.
QString aiResponseText(const QByteArray &body);
// The same reading of another member of a service's JSON answer; the errors name `subject`.
QString answerMemberText(const QByteArray &body, const char *member, const std::string &subject);

// Whether a request to `url` may carry the secrets: https, or http to a loopback address.
bool aiUrlMayCarrySecrets(const QUrl &url);

struct AiClientOptions {
    QString baseUrl;
    QString model;
    QString serviceToken;
    UserAccessToken userAccessToken;
    std::chrono::milliseconds deadline{std::chrono::seconds(180)};
    // Answers past this size are not read on (a model answer is a few kilobytes).
    qint64 maxAnswerBytes = 8 * 1024 * 1024;
};

class AiClient {
public:
    explicit AiClient(AiClientOptions options);
    ~AiClient();

    const QString &baseUrl() const noexcept { return m_options.baseUrl; }
    const QString &model() const noexcept { return m_options.model; }

    // The client may be dropped while a request runs: the request keeps what it needs.
    QCoro::Task<QString> generateText(QString prompt) const;
    QCoro::Task<QString> askAboutText(QString text, QString question) const;
    QCoro::Task<QStringList> suggestTags(QString text, QStringList cardTags) const;
    QCoro::Task<QString> summarizeText(QString text) const;

private:
    AiClientOptions m_options;
    // Shared with the requests in flight, so that dropping the client never strands one.
    std::shared_ptr<QNetworkAccessManager> m_network;
};

} // namespace tavrin
