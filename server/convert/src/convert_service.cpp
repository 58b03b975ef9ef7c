/*
 * Serves POST /convert. `checkHead` screens the path, method, credential and content type before
 * the body is read, and returns either a finished refusal or the body size limit. `handle` parses
 * the JSON body and checks the source address, the source kind, the target and capacity. It then
 * fetches the source bytes through `fetch` and runs `DocumentConverter::convert` on the
 * `m_workers` pool, awaiting the result. `m_running` is shared by all concurrent `handle`
 * coroutines and counts conversions from acceptance until their answer is ready. It is what limits
 * them to `workers` + `maxWaiting`.
 */
#include "convert_service.h"

#include "http/bearer_credential.h"
#include "http/json_input.h"
#include "source_address.h"

#include <QCoro/QCoroNetworkReply>
#include <QNetworkReply>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

namespace tavrin::convert {

namespace {

using server::HttpReply;
using server::HttpRequest;
using server::Json;

// The request body only carries an address and a target name, so 16 KiB is the body limit.
constexpr qint64 kMaxRequestBytes = 16 * 1024;

HttpReply error(int status, const std::string &message) {
    return server::jsonReply(status, Json{{"error", message}});
}

// Counts a conversion from when it is accepted until its answer is ready.
class RunningCount {
public:
    // While a `handle` coroutine holds one across its awaits, `m_running` covers both the fetch
    // and the conversion.
    explicit RunningCount(std::atomic<int> &count)
        : m_count(count) {
        ++m_count;
    }
    ~RunningCount() { --m_count; }
    RunningCount(const RunningCount &) = delete;
    RunningCount &operator=(const RunningCount &) = delete;

private:
    std::atomic<int> &m_count;
};

} // namespace

ConvertService::ConvertService(ConvertServiceSettings settings, const DocumentConverter &converter)
    : m_settings(std::move(settings))
    , m_converter(converter) {
    // Keeps at least one worker thread even if `workers` is zero or negative.
    m_workers.setMaxThreadCount(std::max(1, m_settings.workers));
    // Addresses are checked before any fetch; a redirect would lead elsewhere.
    m_network.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

// The checks run in a fixed order: path, then method, then credential, then content type. A caller
// without the credential learns only 401, never whether its content type would be accepted.
std::variant<HttpReply, qint64> ConvertService::checkHead(const HttpRequest &request) const {
    if (request.path != QLatin1String("/convert")) {
        return error(404, "not found");
    }
    if (request.method != "POST") {
        HttpReply reply = error(405, "method not allowed");
        reply.setHeader("Allow", "POST");
        return reply;
    }
    if (!server::carriesBearer(request, m_settings.token)) {
        return server::unauthorizedReply();
    }
    // Parameters are cut off and case ignored: "Application/JSON; charset=utf-8" becomes
    // "application/json".
    const QByteArray type = request.header("content-type").split(';').first().trimmed().toLower();
    if (type != "application/json") {
        return error(415, "the request must be application/json");
    }
    return kMaxRequestBytes;
}

QCoro::Task<ConvertService::Fetched> ConvertService::fetch(QUrl url) {
    QNetworkRequest request(url);
    // Qt's transfer time-out fires only when no data moves for that long; the deadline below
    // bounds the whole fetch.
    request.setTransferTimeout(int(std::chrono::milliseconds(m_settings.fetchTime).count()));
    QNetworkReply *reply = m_network.get(request);
    const qint64 limit = m_settings.maxInputBytes;
    bool tooLarge = false;
    // Aborts as soon as the received bytes or the announced total pass the limit. An unknown total
    // arrives as -1 and never trips this. The reply is the context object, so the connection goes
    // away with the reply.
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [reply, limit, &tooLarge](qint64 received, qint64 total) {
                         if (received > limit || total > limit) {
                             tooLarge = true;
                             reply->abort();
                         }
                     });
    // A trickling server never trips the transfer time-out; this bounds the whole fetch.
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, reply, &QNetworkReply::abort);
    deadline.start(std::chrono::milliseconds(m_settings.fetchTime));
    // Resumes once the reply finishes, whether normally or through either abort.
    co_await reply;
    deadline.stop();
    // The size watch refers to this frame; nothing may reach it once the frame is gone.
    QObject::disconnect(reply, &QNetworkReply::downloadProgress, nullptr, nullptr);
    reply->deleteLater();
    Fetched fetched;
    // With no HTTP response at all (an abort or a network error) the status is 0.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Tested first because the size abort also leaves an error on the reply.
    if (tooLarge) {
        fetched.status = 413;
        fetched.error = "the source is larger than " + std::to_string(limit) + " bytes";
    } else if (status >= 400 && status < 500) {
        // An expired or altered signature, or an object that is gone.
        fetched.status = 400;
        // A 4xx from storage is answered as 400, since the caller supplied the address.
        fetched.error = "storage refused the source address (status " + std::to_string(status) + ")";
    } else if (status != 200 || reply->error() != QNetworkReply::NoError) {
        fetched.status = 502;
        fetched.error = "the source could not be fetched from storage";
    } else {
        // The whole body is checked again against the limit after it is read.
        fetched.bytes = reply->readAll();
        if (fetched.bytes.size() > limit) {
            // Replacing the whole value also drops the bytes read.
            fetched = Fetched{{}, 413, "the source is larger than " + std::to_string(limit) + " bytes"};
        }
    }
    co_return fetched;
}

QCoro::Task<HttpReply> ConvertService::handle(HttpRequest request) {
    // `handle` applies the same head checks itself before reading the body.
    if (auto refusal = checkHead(request); std::holds_alternative<HttpReply>(refusal)) {
        co_return std::get<HttpReply>(std::move(refusal));
    }
    // A body that is too large, not JSON, or not an object ends with the reply `jsonObjectBody`
    // prepared.
    auto read = server::jsonObjectBody(request.body, kMaxRequestBytes);
    if (auto *refusal = std::get_if<HttpReply>(&read)) {
        co_return std::move(*refusal);
    }
    const Json *body = &std::get<Json>(read);
    const std::string *sourceUrl = server::textMember(*body, "source_url");
    if (!sourceUrl) {
        co_return error(400, "source_url must be text");
    }
    const std::string *to = server::textMember(*body, "to");
    // A missing `to` member and an unknown name both end in the same 400.
    const std::optional<Target> target = to ? targetOf(QString::fromStdString(*to)) : std::nullopt;
    if (!target) {
        co_return error(400, "to must be \"pdf\", \"txt\" or \"png\"");
    }
    // `signedStorageSource` either accepts the address as one of `storageBase`'s signed addresses
    // or gives the reason text sent back in the 400.
    const auto source = signedStorageSource(QString::fromStdString(*sourceUrl), m_settings.storageBase);
    if (const auto *why = std::get_if<QString>(&source)) {
        co_return error(400, why->toStdString());
    }
    const SignedSource &signedSource = std::get<SignedSource>(source);
    // The kind comes from the file name in the signed address, not from the bytes. For PDF, the
    // converter checks the bytes' header later.
    const std::optional<SourceKind> kind = sourceKindOf(signedSource.fileName);
    if (!kind) {
        co_return error(400, "the source's kind is not one the converter reads");
    }
    if (!canConvert(*kind, *target)) {
        co_return error(400, "this conversion is not offered");
    }
    // With 2 workers and 16 waiting, 18 conversions may be counted at once; the next request gets
    // 503. Conversions that are still fetching count too.
    if (m_running.load() >= m_settings.workers + m_settings.maxWaiting) {
        HttpReply busy = error(503, "too many conversions are waiting; try again later");
        busy.setHeader("Retry-After", "30");
        co_return busy;
    }
    // Held until the coroutine returns, so every exit below gives the slot back.
    const RunningCount running(m_running);
    const QUrl url = signedSource.url;
    QCoro::Task<Fetched> fetching = fetch(url);
    Fetched fetched = co_await std::move(fetching);
    if (fetched.status != 200) {
        co_return error(fetched.status, fetched.error);
    }
    // Copied into locals so the lambda captures plain values and moves the bytes. The converter is
    // captured by reference and is used on a pool thread.
    const SourceKind sourceKind = *kind;
    const Target targetKind = *target;
    const DocumentConverter &converter = m_converter;
    QFuture<Converted> converting = QtConcurrent::run(
        &m_workers, [&converter, bytes = std::move(fetched.bytes), sourceKind, targetKind]() {
            return converter.convert(bytes, sourceKind, targetKind);
        });
    Converted converted = co_await converting;
    if (converted.status != 200) {
        co_return error(converted.status, converted.error);
    }
    HttpReply reply;
    reply.status = 200;
    // The converter supplies the content type: PDF, UTF-8 text, or ZIP.
    reply.setHeader("Content-Type", converted.contentType);
    reply.body = std::move(converted.body);
    co_return reply;
}

} // namespace tavrin::convert
