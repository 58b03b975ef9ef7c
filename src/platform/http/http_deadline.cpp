#include "platform/http/http_deadline.h"

#include "platform/backend/backend_errors.h"

#include <QCoro/QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QObject>
#include <QScopedPointer>
#include <QTimer>
#include <memory>

namespace tavrin {

namespace {

NetworkException::Kind kindOf(QNetworkReply::NetworkError error) {
    switch (error) {
    case QNetworkReply::HostNotFoundError:
        return NetworkException::Kind::HostLookup;
    case QNetworkReply::ConnectionRefusedError:
        return NetworkException::Kind::ConnectionRefused;
    case QNetworkReply::RemoteHostClosedError:
        return NetworkException::Kind::ConnectionClosed;
    case QNetworkReply::TimeoutError:
        return NetworkException::Kind::Timeout;
    case QNetworkReply::SslHandshakeFailedError:
        return NetworkException::Kind::Tls;
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        return NetworkException::Kind::Unreachable;
    default:
        return NetworkException::Kind::Socket;
    }
}

// Errors Qt reports for an HTTP answer that did arrive whole (4xx and 5xx statuses): the caller
// gets the response and judges the status itself.
bool isStatusError(QNetworkReply::NetworkError error) {
    const int code = int(error);
    return error == QNetworkReply::NoError || (code >= 201 && code <= 299) ||
           error == QNetworkReply::ProtocolInvalidOperationError || (code >= 401 && code <= 499);
}

HttpResponseHead headOf(const QNetworkReply &reply) {
    HttpResponseHead head;
    head.status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    head.headers = reply.rawHeaderPairs();
    head.url = reply.url();
    return head;
}

// Watches one reply: reads its body as it arrives, enforces the cap and the deadline, and turns
// the finished reply into a response or an exception.
class ReplyCollector {
public:
    ReplyCollector(QNetworkReply *reply, HttpLimits limits, HttpHeadCheck headCheck)
        : m_reply(reply)
        , m_limits(limits)
        , m_headCheck(std::move(headCheck)) {
        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, &m_context, [this] {
            m_expired = true;
            stop();
        });
        QObject::connect(reply, &QNetworkReply::readyRead, &m_context, [this] { readAvailable(); });
        m_timer.start(m_limits.totalDeadline);
    }

    HttpResponse finish() {
        m_timer.stop();
        if (m_expired) {
            throw NetworkException(NetworkException::Kind::Timeout,
                                   "no complete answer within " +
                                       std::to_string(m_limits.totalDeadline.count()) + " ms");
        }
        if (!m_stopped && m_reply->bytesAvailable() > 0)
            readAvailable();
        if (!m_headSeen)
            m_response.head = headOf(*m_reply);
        if (m_response.bodySkipped || m_response.bodyTruncated)
            return std::move(m_response);
        const QNetworkReply::NetworkError error = m_reply->error();
        if (m_response.head.status > 0 && isStatusError(error))
            return std::move(m_response);
        throw NetworkException(kindOf(error), m_reply->errorString().toStdString());
    }

private:
    void readAvailable() {
        if (m_stopped)
            return;
        if (!m_headSeen) {
            m_headSeen = true;
            m_response.head = headOf(*m_reply);
            if (m_headCheck && !m_headCheck(m_response.head)) {
                m_response.bodySkipped = true;
                stop();
                return;
            }
        }
        const QByteArray chunk = m_reply->readAll();
        const qint64 cap = m_limits.maxBodyBytes;
        if (cap > 0 && m_response.body.size() + chunk.size() > cap) {
            m_response.body.append(chunk.first(cap - m_response.body.size()));
            m_response.bodyTruncated = true;
            stop();
            return;
        }
        m_response.body.append(chunk);
    }

    // The abort is queued: aborting finishes the reply, which resumes the waiting coroutine,
    // which destroys this collector, and that must not happen inside one of our own handlers.
    // A reply that has failed or finished meanwhile is on its way out already.
    void stop() {
        m_stopped = true;
        m_timer.stop();
        QNetworkReply *reply = m_reply;
        QMetaObject::invokeMethod(
            reply,
            [reply] {
                if (!reply->isFinished() && reply->error() == QNetworkReply::NoError)
                    reply->abort();
            },
            Qt::QueuedConnection);
    }

    QNetworkReply *m_reply;
    HttpLimits m_limits;
    HttpHeadCheck m_headCheck;
    HttpResponse m_response;
    bool m_headSeen = false;
    bool m_stopped = false;
    bool m_expired = false;
    QObject m_context; // receiver of our connections: they end with the collector
    QTimer m_timer;
};

} // namespace

QByteArray HttpResponseHead::header(QByteArrayView name) const {
    for (const QNetworkReply::RawHeaderPair &pair : headers) {
        if (pair.first.compare(name, Qt::CaseInsensitive) == 0)
            return pair.second;
    }
    return {};
}

QCoro::Task<HttpResponse> sendHttpRequest(QNetworkAccessManager *network, QNetworkRequest request,
                                          QByteArray verb, QByteArray body, HttpLimits limits,
                                          HttpHeadCheck headCheck) {
    // HEAD goes through its own call: sent as a custom verb, Qt would wait for a body the answer
    // announces but never carries.
    QNetworkReply *sent = nullptr;
    if (verb == "GET" && body.isEmpty()) {
        sent = network->get(request);
    } else if (verb == "HEAD" && body.isEmpty()) {
        sent = network->head(request);
    } else {
        sent = network->sendCustomRequest(request, verb, body);
    }
    // QCoro resumes us inside the reply's finished(): the reply may only be deleted later.
    const std::unique_ptr<QNetworkReply, QScopedPointerDeleteLater> reply{sent};
    ReplyCollector collector(reply.get(), limits, std::move(headCheck));
    co_await reply.get();
    co_return collector.finish();
}

} // namespace tavrin
