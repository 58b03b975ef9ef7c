/*
 * Sends prompts to a text-generation HTTP service and turns its JSON answer into text.
 * generateText checks the configured URL and service token, builds the JSON body and headers, then
 * hands everything to sendGenerate. sendGenerate posts under a deadline and a size cap and maps
 * transport failures and HTTP statuses to AiException messages. answerMemberText checks that the
 * answer is UTF-8 and a JSON object of bounded depth, then takes one string member. The ask, tag
 * and summary methods wrap generateText with their own prompts and post-process its answer.
 */
#include "services/ai/ai_client.h"

#include "common/json_depth.h"
#include "platform/http/http_deadline.h"
#include "services/ai/ai_prompts.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QUrl>
#include <nlohmann/json.hpp>

namespace tavrin {

namespace {

using Json = nlohmann::ordered_json;

// A service's answer is a flat object; anything nested deeper is not one.
constexpr int kMaxAnswerDepth = 32;

// Built while the client is still at hand and moved into sendGenerate, so the suspended coroutine
// owns everything it sends.
struct Request {
    QUrl url;
    QByteArray body;
    QList<std::pair<QByteArray, QByteArray>> headers;
};

// Holds the network manager by shared pointer, so the manager stays alive while the reply is
// pending even if the client goes away.
QCoro::Task<QString> sendGenerate(std::shared_ptr<QNetworkAccessManager> network, Request request,
                                  QString model, std::chrono::milliseconds deadline, qint64 maxAnswerBytes) {
    QNetworkRequest networkRequest(request.url);
    networkRequest.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    for (const auto &[name, value] : request.headers) {
        networkRequest.setRawHeader(name, value);
    }
    // A redirect would carry the credentials to wherever it points.
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                QNetworkRequest::ManualRedirectPolicy);
    HttpResponse response;
    bool reached = false;
    try {
        response =
            co_await sendHttpRequest(network.get(), std::move(networkRequest), QByteArrayLiteral("POST"),
                                     std::move(request.body), HttpLimits{deadline, maxAnswerBytes});
        reached = true;
    } catch (...) {
        // Transport failures and the deadline alike; their texts may name the URL, so none is kept.
    }
    // Throwing here rather than in the catch gives every transport failure and timeout the same
    // user-facing connection message.
    if (!reached) {
        throw AiException(aiConnectionFailedMessage());
    }
    // Checked in order: 401 or 403 gives the token message, 404 names the configured model, and
    // any other non-200 status, such as 500, gives the status message with that number.
    const int status = response.status();
    if (status == 401 || status == 403) {
        throw AiException(aiTokenRejectedMessage());
    }
    if (status == 404) {
        throw AiException(aiModelNotFoundMessage(model));
    }
    if (status != 200) {
        throw AiException(aiStatusMessage(status));
    }
    // A body cut off at maxAnswerBytes fails with a plain runtime_error rather than an
    // AiException, and only after the status checks have passed.
    if (response.bodyTruncated) {
        throw std::runtime_error("AI answer too large");
    }
    co_return aiResponseText(response.body);
}

} // namespace

QString aiConnectionFailedMessage() {
    return QStringLiteral("Не удалось связаться с AI-сервером.");
}

QString aiTokenRejectedMessage() {
    return QStringLiteral("AI-сервер отклонил запрос (неверный токен).");
}

QString aiModelNotFoundMessage(const QString &model) {
    return QStringLiteral("Модель \"%1\" не найдена на сервере.").arg(model);
}

QString aiStatusMessage(int status) {
    return QStringLiteral("AI-сервер вернул %1").arg(status);
}

// A token "abc" yields "Authorization: Bearer abc"; X-User-Token is added only when a user token
// is present and non-empty.
QList<std::pair<QByteArray, QByteArray>> aiRequestHeaders(const QString &serviceToken,
                                                          const std::optional<QString> &userToken) {
    QList<std::pair<QByteArray, QByteArray>> headers;
    headers.append({QByteArrayLiteral("Authorization"), "Bearer " + serviceToken.toUtf8()});
    if (userToken && !userToken->isEmpty()) {
        headers.append({QByteArrayLiteral("X-User-Token"), userToken->toUtf8()});
    }
    return headers;
}

// Dumped from an ordered_json, so the keys appear in insertion order: model, prompt, then stream
// set to false.
QByteArray aiGenerateBody(const QString &model, const QString &prompt) {
    Json body = Json::object();
    body["model"] = model.toStdString();
    body["prompt"] = prompt.toStdString();
    body["stream"] = false;
    return QByteArray::fromStdString(body.dump());
}

// Checks run cheapest first, and depth is checked before parsing so that deep nesting never
// reaches the parser. A missing or null member gives an empty string, a non-string member throws,
// and a string is trimmed.
QString answerMemberText(const QByteArray &body, const char *member, const std::string &subject) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(body);
    if (decoder.hasError()) {
        throw std::runtime_error(subject + " is not UTF-8");
    }
    if (!jsonDepthWithin(body, kMaxAnswerDepth)) {
        throw std::runtime_error(subject + " nests too deep");
    }
    // With exceptions off, malformed JSON comes back as a discarded value instead of throwing, and
    // the next check reports it.
    const Json json = Json::parse(body.begin(), body.end(), nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        throw std::runtime_error(subject + " is not a JSON object");
    }
    const auto found = json.find(member);
    if (found == json.end() || found->is_null()) {
        return QString();
    }
    if (!found->is_string()) {
        throw std::runtime_error(subject + "'s " + member + " is not text");
    }
    return QString::fromStdString(found->get<std::string>()).trimmed();
}

QString aiResponseText(const QByteArray &body) {
    return answerMemberText(body, "response", "AI answer");
}

bool aiUrlMayCarrySecrets(const QUrl &url) {
    if (url.scheme() == QLatin1String("https")) {
        return true;
    }
    if (url.scheme() != QLatin1String("http")) {
        return false;
    }
    const QString host = url.host();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

AiClient::AiClient(AiClientOptions options)
    : m_options(std::move(options))
    , m_network(std::make_shared<QNetworkAccessManager>()) {}

AiClient::~AiClient() = default;

QCoro::Task<QString> AiClient::generateText(QString prompt) const {
    // Everything the request needs is copied into this frame before it suspends; `this` is not
    // touched afterwards.
    // Plain concatenation: a base URL ending in "/" gives "//api/generate", as configured.
    const QUrl url(m_options.baseUrl + QStringLiteral("/api/generate"), QUrl::StrictMode);
    // An invalid or host-less URL, or one not allowed to carry secrets, fails as a connection
    // error before any request is made, and an empty service token fails as a rejected token.
    if (!url.isValid() || url.host().isEmpty() || !aiUrlMayCarrySecrets(url)) {
        throw AiException(aiConnectionFailedMessage());
    }
    if (m_options.serviceToken.isEmpty()) {
        throw AiException(aiTokenRejectedMessage());
    }
    // userAccessToken is an optional callback; when it is unset, no user token is sent.
    const std::optional<QString> userToken =
        m_options.userAccessToken ? m_options.userAccessToken() : std::optional<QString>();
    Request request{url, aiGenerateBody(m_options.model, prompt),
                    aiRequestHeaders(m_options.serviceToken, userToken)};
    // The coroutine gets its own copy of the shared manager, keeping the manager alive for the
    // pending send.
    std::shared_ptr<QNetworkAccessManager> network = m_network;
    QCoro::Task<QString> sending = sendGenerate(std::move(network), std::move(request), m_options.model,
                                                m_options.deadline, m_options.maxAnswerBytes);
    const QString answer = co_await std::move(sending);
    co_return answer;
}

// Each helper awaits generateText with its own prompt. Ask and summary trim the answer and pass it
// to stripLeadInLine, while tags parse it against the card's existing tags.
QCoro::Task<QString> AiClient::askAboutText(QString text, QString question) const {
    QCoro::Task<QString> request = generateText(buildAskPrompt(text, question));
    const QString answer = co_await std::move(request);
    co_return stripLeadInLine(answer.trimmed());
}

QCoro::Task<QStringList> AiClient::suggestTags(QString text, QStringList cardTags) const {
    QCoro::Task<QString> request = generateText(buildTagsPrompt(text, cardTags));
    const QString answer = co_await std::move(request);
    co_return parseSuggestedTags(answer, cardTags);
}

QCoro::Task<QString> AiClient::summarizeText(QString text) const {
    QCoro::Task<QString> request = generateText(buildSummaryPrompt(text));
    const QString answer = co_await std::move(request);
    co_return stripLeadInLine(answer.trimmed());
}

} // namespace tavrin
