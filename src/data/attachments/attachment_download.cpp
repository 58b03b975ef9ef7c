/*
 * Fetches a signed storage address with one GET and returns its status and, for status 200, its
 * body. A timer owned by the frame, the reply's readyRead and, when given, the destroyed signal of
 * the watched object each set a flag and queue an abort. Once the reply finishes, the flags are
 * checked in a fixed order: cancellation first, then the deadline, then the size cap, then a
 * missing HTTP status.
 */
#include "data/attachments/attachment_download.h"

#include "platform/backend/backend_errors.h"

#include <QCoro/QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QScopedPointer>
#include <QTimer>
#include <memory>

namespace tavrin {

namespace {

// Aborting finishes the reply, which resumes the waiting coroutine; that must not happen inside
// the handler of a timer or signal the coroutine's frame owns.
void abortLater(QNetworkReply *reply) {
    // Queued so the abort runs after the current handler returns; the finished check skips a reply
    // that ended meanwhile.
    QMetaObject::invokeMethod(
        reply,
        [reply] {
            if (!reply->isFinished()) {
                reply->abort();
            }
        },
        Qt::QueuedConnection);
}

} // namespace

QCoro::Task<DownloadResult> downloadSignedUrl(QUrl url, DownloadLimits limits, QPointer<QObject> stopWith) {
    // Judged once at the start: a guard that was already null means no cancellation is watched at
    // all.
    const bool watched = !stopWith.isNull();
    // Both are freed with deleteLater, so neither is destroyed while one of its own signals may
    // still be on the stack.
    const std::unique_ptr<QNetworkAccessManager, QScopedPointerDeleteLater> network(
        new QNetworkAccessManager);
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    const std::unique_ptr<QNetworkReply, QScopedPointerDeleteLater> reply(network->get(request));
    QNetworkReply *raw = reply.get();

    bool expired = false;
    bool tooLarge = false;
    bool stopped = false;
    QByteArray body;
    QObject context; // our connections end with the frame
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &context, [&expired, raw] {
        expired = true;
        abortLater(raw);
    });
    QObject::connect(raw, &QNetworkReply::readyRead, &context, [&body, &tooLarge, raw, limits] {
        if (tooLarge) {
            return;
        }
        // Bytes are collected as they arrive; once the body passes maxBytes it is dropped and
        // every later readyRead returns at once.
        body.append(raw->readAll());
        if (body.size() > limits.maxBytes) {
            tooLarge = true;
            body.clear();
            abortLater(raw);
        }
    });
    if (watched) {
        QObject::connect(stopWith.data(), &QObject::destroyed, &context, [&stopped, raw] {
            stopped = true;
            abortLater(raw);
        });
    }
    timer.start(limits.deadline);
    co_await raw;
    timer.stop();
    // A cancel outranks every other outcome, even a finished answer; a guard that became null
    // counts even if the flag was never set.
    if (stopped || (watched && stopWith.isNull())) {
        throw DownloadCancelled();
    }
    if (expired) {
        throw NetworkException(NetworkException::Kind::Timeout, "no complete answer within " +
                                                                    std::to_string(limits.deadline.count()) +
                                                                    " ms");
    }
    if (tooLarge) {
        throw NetworkException(NetworkException::Kind::Socket,
                               "the answer is larger than " + std::to_string(limits.maxBytes) + " bytes");
    }
    DownloadResult result;
    result.status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // No HTTP status means the request got no HTTP answer at all, so the reply's error text
    // becomes the failure.
    if (result.status == 0) {
        throw NetworkException(NetworkException::Kind::Socket, raw->errorString().toStdString());
    }
    if (result.status == 200) {
        // Collects whatever arrived after the last readyRead, then checks the cap once more.
        if (!tooLarge && raw->bytesAvailable() > 0) {
            body.append(raw->readAll());
        }
        if (body.size() > limits.maxBytes) {
            throw NetworkException(NetworkException::Kind::Socket,
                                   "the answer is larger than " + std::to_string(limits.maxBytes) + " bytes");
        }
        result.body = std::move(body);
    }
    co_return result;
}

} // namespace tavrin
