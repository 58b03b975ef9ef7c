/*
 * Builds backend URLs from the configuration and sends every request through sendHttpRequest with
 * the apikey and X-Client-Info headers, the caller's headers, a total deadline and a cap of
 * maxAnswerBytes on the answer. A transport failure comes back as a NetworkException of the same
 * kind, with the caller's secrets and the anon key redacted from its detail. A truncated answer
 * becomes a BackendException. Any other answer is returned whatever its HTTP status, and the
 * caller reads it.
 */
#include "platform/backend/backend_http.h"

#include "platform/backend/backend_errors.h"
#include "platform/backend/redaction.h"

#include <QCoreApplication>
#include <QNetworkRequest>

namespace tavrin {

namespace {

// The text a NetworkException was built from, without the prefix its kind adds.
std::string detailOf(const NetworkException &error) {
    // textFor with an empty detail gives the bare prefix, for example "SocketException: Connection
    // refused". The text "SocketException: Connection refused: port closed" then yields "port
    // closed", a text equal to the prefix yields "", and any other text is returned whole.
    const std::string prefix = NetworkException::textFor(error.kind(), std::string());
    const std::string text = error.what();
    if (text.rfind(prefix + ": ", 0) == 0) {
        return text.substr(prefix.size() + 2);
    }
    return text == prefix ? std::string() : text;
}

} // namespace

BackendHttp::BackendHttp(QNetworkAccessManager *network, BackendConfig config)
    : m_network(network)
    , m_config(std::move(config)) {}

QUrl BackendHttp::url(const QString &servicePath, const QByteArray &encodedQuery) const {
    QUrl result = m_config.serviceUrl(servicePath);
    if (!encodedQuery.isEmpty()) {
        // StrictMode takes the query as already percent-encoded, so it is not encoded a second
        // time.
        result.setQuery(QString::fromLatin1(encodedQuery), QUrl::StrictMode);
    }
    return result;
}

QCoro::Task<HttpResponse> BackendHttp::send(BackendCall call, QStringList secrets) const {
    QNetworkRequest request(call.url);
    request.setRawHeader("apikey", m_config.anonKey.toUtf8());
    request.setRawHeader("X-Client-Info", "tavrin/" + QCoreApplication::applicationVersion().toUtf8());
    // Caller headers come after the two fixed ones, and setRawHeader replaces a header of the same
    // name.
    for (const auto &[name, value] : call.headers) {
        request.setRawHeader(name, value);
    }
    // Qt would otherwise hand a 401 to its own authentication machinery.
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    // Appending here means the anon key is redacted even when the caller passes no secrets.
    secrets.append(m_config.anonKey);
    const HttpLimits limits{call.deadline, maxAnswerBytes};
    // The failure is rebuilt with the same kind so that callers can still branch on kind();
    // textFor puts the prefix back in front of the redacted detail.
    std::optional<NetworkException> failure;
    HttpResponse response;
    try {
        response = co_await sendHttpRequest(m_network, request, call.method, call.body, limits);
    } catch (const NetworkException &error) {
        failure.emplace(error.kind(), redactSecrets(detailOf(error), secrets));
    }
    if (failure) {
        throw *failure;
    }
    // A truncated body is refused rather than handed on as if it were the whole answer.
    if (response.bodyTruncated) {
        throw BackendException("The answer is larger than " + std::to_string(maxAnswerBytes) + " bytes",
                               response.status());
    }
    co_return response;
}

QByteArray bearer(const QString &token) {
    return QByteArrayLiteral("Bearer ") + token.toUtf8();
}

} // namespace tavrin
