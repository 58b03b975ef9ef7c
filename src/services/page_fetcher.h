#pragma once

// PageFetcher downloads one web page and turns it into card metadata. It never fails: whatever
// goes wrong (bad URL, network, time-out, status, content type, parsing) gives the fallback
// metadata of the URL.

#include "platform/http/http_deadline.h"
#include "services/page_metadata.h"

#include <QByteArrayView>
#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>
#include <optional>

class QNetworkAccessManager;

namespace tavrin {

struct PageFetcherOptions {
    QString faviconServiceBase = defaultFaviconServiceBase();
    // The whole request: connection, redirects and body.
    std::chrono::milliseconds totalDeadline{std::chrono::seconds(12)};
    // Past this many bytes the rest of the page is not read; what came is still used.
    qint64 maxBodyBytes = 10 * 1024 * 1024;

    // The favicon service base of the build configuration.
    static QString defaultFaviconServiceBase();
};

// Where a redirect from `from` leads: its Location resolved against `from`, when that is an
// http or https address with a host (https to http included); nothing otherwise.
std::optional<QUrl> pageRedirectTarget(const QUrl &from, QByteArrayView location);

// One request that follows redirects as the page fetcher does: one hop at a time (https to http
// included), at most ten, each to an http or https address; `limits.totalDeadline` bounds the
// whole chain. `prepare` makes the request for each address. The final answer comes back
// whatever its status; a redirect that leads nowhere usable, too many of them, the deadline or a
// transport failure throw NetworkException. `network` must outlive the call.
struct RedirectingRequest {
    QByteArray verb = QByteArrayLiteral("GET");
    std::function<QNetworkRequest(const QUrl &)> prepare;
    HttpLimits limits;
    HttpHeadCheck headCheck;
};
QCoro::Task<HttpResponse> sendFollowingRedirects(QNetworkAccessManager *network, QUrl url,
                                                 RedirectingRequest request);

class PageFetcher {
public:
    // Without a network access manager each fetch makes its own and closes it afterwards.
    explicit PageFetcher(PageFetcherOptions options = {}, QNetworkAccessManager *network = nullptr);

    // The fetcher may be dropped while the fetch runs; `network`, when given, must outlive it.
    QCoro::Task<PageMetadata> fetchPageMetadata(const QString &urlText) const;

private:
    PageFetcherOptions m_options;
    QNetworkAccessManager *m_network;
};

} // namespace tavrin
