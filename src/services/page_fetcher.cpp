#include "services/page_fetcher.h"

#include "platform/backend/backend_errors.h"
#include "platform/http/http_deadline.h"
#include "services/charset_decoding.h"

#include <QCoro/QCoroFuture>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QScopedPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <memory>

#ifndef TAVRIN_FAVICON_SERVICE_BASE
#define TAVRIN_FAVICON_SERVICE_BASE "https://www.google.com"
#endif

namespace tavrin {

namespace {

// Sites serve their full page to browsers, and often a stub or an error to unknown clients.
const QByteArray userAgent = QByteArrayLiteral("Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 "
                                               "(KHTML, like Gecko) Chrome/124.0.0.0 Safari/537.36");
const QByteArray acceptTypes =
    QByteArrayLiteral("text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8");
const QByteArray acceptLanguages = QByteArrayLiteral("ru,en;q=0.9");

constexpr int maxRedirects = 10;

bool isRedirectStatus(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool isWebUrl(const QUrl &url) {
    return url.scheme() == u"http" || url.scheme() == u"https";
}

// Only pages are parsed: images, PDFs, archives and other files are not downloaded at all.
// A missing content type is taken for a page, and plain text is read as a page of text.
bool isPageContentType(const QByteArray &contentType) {
    const QByteArray mime = contentType.split(';').front().trimmed().toLower();
    return mime.isEmpty() || mime == "text/html" || mime == "application/xhtml+xml" || mime == "text/plain";
}

bool wantsBody(const HttpResponseHead &head) {
    return head.status == 200 && isPageContentType(head.header("content-type"));
}

QNetworkRequest pageRequest(const QUrl &url) {
    QNetworkRequest request(url);
    request.setRawHeader("User-Agent", userAgent);
    request.setRawHeader("Accept", acceptTypes);
    request.setRawHeader("Accept-Language", acceptLanguages);
    // Redirects are followed here, one request at a time: Qt's own policies refuse a redirect
    // from https to http, which sites still send (and a browser follows).
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    return request;
}

// Decoding and parsing a page takes tens of milliseconds for a large one: a refresh of many
// cards would stall the window if it ran here. The body is bounded by the fetch limit, so the
// worker's time is too (a worker still running delays the application's exit).
QFuture<PageMetadata> readPageOnWorker(QByteArray contentType, QByteArray body, QUrl url, QString faviconBase,
                                       PageMetadata fallback) {
    return QtConcurrent::run([contentType = std::move(contentType), body = std::move(body),
                              url = std::move(url), faviconBase = std::move(faviconBase),
                              fallback = std::move(fallback)]() {
        try {
            return pageMetadataFromHtml(decodeResponseBody(contentType, body), url, faviconBase);
        } catch (...) {
            // Exceptions do not cross QFuture: an unreadable page reads as "page unavailable".
            return fallback;
        }
    });
}

// Everything by value: the coroutine owns its state whatever happens to the fetcher.
QCoro::Task<PageMetadata> fetchPage(PageFetcherOptions options, QNetworkAccessManager *network,
                                    QString urlText) {
    const PageMetadata fallback = pageMetadataMap(urlText, options.faviconServiceBase);
    try {
        const std::optional<QUrl> parsed = parsePageUrl(urlText);
        if (!parsed || !isWebUrl(*parsed))
            co_return fallback;
        const QUrl url = *parsed;
        // We resume inside the reply's finished(): deleting its manager (and with it the reply)
        // right there would pull the reply out from under its own signal, so it goes later.
        std::unique_ptr<QNetworkAccessManager, QScopedPointerDeleteLater> ownNetwork;
        if (network == nullptr) {
            ownNetwork.reset(new QNetworkAccessManager);
            network = ownNetwork.get();
        }
        // Arguments are named first: g++ 12 mishandles temporaries built inside a co_await.
        RedirectingRequest request{QByteArrayLiteral("GET"), pageRequest,
                                   HttpLimits{options.totalDeadline, options.maxBodyBytes}, wantsBody};
        const HttpResponse response = co_await sendFollowingRedirects(network, url, std::move(request));
        if (!wantsBody(response.head) || response.bodySkipped)
            co_return fallback;
        QFuture<PageMetadata> reading = readPageOnWorker(response.head.header("content-type"), response.body,
                                                         url, options.faviconServiceBase, fallback);
        PageMetadata metadata = co_await reading;
        co_return metadata;
    } catch (...) {
        // Any failure of any step reads as "page unavailable".
    }
    co_return fallback;
}

} // namespace

QCoro::Task<HttpResponse> sendFollowingRedirects(QNetworkAccessManager *network, QUrl url,
                                                 RedirectingRequest request) {
    QElapsedTimer elapsed;
    elapsed.start();
    QUrl current = std::move(url);
    for (int redirects = 0;; ++redirects) {
        const auto remaining = request.limits.totalDeadline - std::chrono::milliseconds(elapsed.elapsed());
        if (remaining <= std::chrono::milliseconds(0)) {
            throw NetworkException(NetworkException::Kind::Timeout, "no complete answer in time");
        }
        const HttpLimits limits{remaining, request.limits.maxBodyBytes};
        QNetworkRequest hop = request.prepare(current);
        hop.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        const HttpHeadCheck headCheck = request.headCheck;
        HttpResponse response =
            co_await sendHttpRequest(network, hop, request.verb, QByteArray(), limits, headCheck);
        if (!isRedirectStatus(response.head.status)) {
            co_return response;
        }
        const std::optional<QUrl> next = pageRedirectTarget(current, response.head.header("location"));
        if (!next) {
            throw NetworkException(NetworkException::Kind::Socket, "a redirect that leads to no web address");
        }
        if (redirects == maxRedirects) {
            throw NetworkException(NetworkException::Kind::Socket, "too many redirects");
        }
        current = *next;
    }
}

std::optional<QUrl> pageRedirectTarget(const QUrl &from, QByteArrayView location) {
    const QByteArray text = location.trimmed().toByteArray();
    if (text.isEmpty())
        return std::nullopt;
    const QUrl reference = QUrl::fromEncoded(text);
    if (!reference.isValid())
        return std::nullopt;
    const QUrl target = from.resolved(reference);
    if (!target.isValid() || !isWebUrl(target) || target.host().isEmpty())
        return std::nullopt;
    return target;
}

QString PageFetcherOptions::defaultFaviconServiceBase() {
    return QStringLiteral(TAVRIN_FAVICON_SERVICE_BASE);
}

PageFetcher::PageFetcher(PageFetcherOptions options, QNetworkAccessManager *network)
    : m_options(std::move(options))
    , m_network(network) {}

QCoro::Task<PageMetadata> PageFetcher::fetchPageMetadata(const QString &urlText) const {
    return fetchPage(m_options, m_network, urlText);
}

} // namespace tavrin
