#include "services/service_post.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <memory>

namespace tavrin {

namespace {

// A reply stopped at its deadline is aborted in a queued call; the manager goes after it, never
// under it.
struct LaterDeleter {
    void operator()(QNetworkAccessManager *network) const { network->deleteLater(); }
};

} // namespace

QCoro::Task<std::optional<HttpResponse>> postToService(ServicePost post, HttpLimits limits) {
    const std::unique_ptr<QNetworkAccessManager, LaterDeleter> network(new QNetworkAccessManager);
    QNetworkRequest request(post.url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, post.contentType);
    for (const auto &[name, value] : post.headers) {
        request.setRawHeader(name, value);
    }
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    std::optional<HttpResponse> answer;
    try {
        HttpResponse response = co_await sendHttpRequest(
            network.get(), std::move(request), QByteArrayLiteral("POST"), std::move(post.body), limits);
        answer = std::move(response);
    } catch (...) {
        // Transport failures and the deadline alike.
    }
    co_return answer;
}

} // namespace tavrin
