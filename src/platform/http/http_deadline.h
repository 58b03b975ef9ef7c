#pragma once

// One HTTP exchange bounded in time and size. Qt's own transfer time-out only fires when no byte
// arrives for a while, so a slow trickle would hold a request forever; here a timer aborts the
// reply when the whole exchange, redirects and body included, takes too long. The body is read
// as it arrives and never grows past the cap.

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <chrono>
#include <functional>

class QNetworkAccessManager;

namespace tavrin {

struct HttpLimits {
    std::chrono::milliseconds totalDeadline{std::chrono::seconds(30)};
    qint64 maxBodyBytes = 0; // 0: no cap
};

struct HttpResponseHead {
    int status = 0;
    QList<QNetworkReply::RawHeaderPair> headers;
    QUrl url; // after redirects

    // The value of a header, its name compared without regard to case; empty when absent.
    QByteArray header(QByteArrayView name) const;
};

struct HttpResponse {
    HttpResponseHead head;
    QByteArray body;
    bool bodyTruncated = false; // the body went past the cap; `body` holds its first maxBodyBytes
    bool bodySkipped = false;   // the head check refused the body; `body` is empty

    int status() const { return head.status; }
};

// Decides from the final answer's status and headers whether its body is wanted at all.
using HttpHeadCheck = std::function<bool(const HttpResponseHead &)>;

// Sends `request` and collects the answer. Any HTTP status comes back as a response; a failure
// of the transport, a broken answer or the deadline throws NetworkException. `network` must
// outlive the call.
QCoro::Task<HttpResponse> sendHttpRequest(QNetworkAccessManager *network, QNetworkRequest request,
                                          QByteArray verb, QByteArray body, HttpLimits limits,
                                          HttpHeadCheck headCheck = {});

} // namespace tavrin
