/*
 * Talks to the storage service through BackendClient. Each method builds a BackendCall on a path
 * under /storage/v1/object, with bucket and object path percent-encoded segment by segment, and
 * sends it with sendAuthorized. parseAnswer then reads the JSON answer: a status outside 2xx
 * throws the exception from storageErrorFromResponse, and a 2xx answer that is not JSON throws
 * BackendException. Uploads use the client's upload deadline, and the other calls use its request
 * deadline.
 */
#include "platform/backend/storage_client.h"

#include "platform/backend/backend_client.h"
#include "platform/backend/backend_errors.h"
#include "platform/backend/redaction.h"
#include "platform/backend/rest_errors.h"
#include "platform/backend/rest_query.h"

namespace tavrin {

namespace {

using Json = nlohmann::ordered_json;

Json parseAnswer(const HttpResponse &response) {
    if (response.status() < 200 || response.status() >= 300) {
        throw storageErrorFromResponse(response.status(), response.body);
    }
    // Parsed with exceptions off, so a non-JSON body is caught through is_discarded instead of a
    // parse exception.
    Json parsed = Json::parse(response.body.begin(), response.body.end(), nullptr, false);
    if (parsed.is_discarded()) {
        throw BackendException("The storage service answered with something that is not JSON",
                               response.status());
    }
    return parsed;
}

} // namespace

StorageException storageErrorFromResponse(int httpStatus, const QByteArray &rawBody) {
    const Json body = Json::parse(rawBody.begin(), rawBody.end(), nullptr, false);
    int status = httpStatus;
    std::string message = "HTTP " + std::to_string(status);
    std::string error;
    std::string code;
    if (body.is_object()) {
        // The body's statusCode is a text ("409"); older servers send a number.
        if (const auto it = body.find("statusCode"); it != body.end()) {
            // jsonText covers both forms: the text "409" and the number 409 both become "409" and
            // then 409. Text that is not a number keeps the HTTP status.
            bool ok = false;
            const int parsed = QString::fromStdString(jsonText(*it)).toInt(&ok);
            if (ok) {
                status = parsed;
            }
        }
        // An absent or empty message keeps the text built from the HTTP status, not from
        // statusCode. Example: HTTP 400 with statusCode "409" and no message gives message "HTTP
        // 400" with status 409.
        if (const auto it = body.find("message"); it != body.end() && !jsonText(*it).empty()) {
            message = jsonText(*it);
        }
        if (const auto it = body.find("error"); it != body.end()) {
            error = jsonText(*it);
        }
        if (const auto it = body.find("code"); it != body.end()) {
            code = jsonText(*it);
        }
    } else if (!rawBody.trimmed().isEmpty()) {
        message = rawBody.trimmed().left(300).toStdString();
    }
    // Both the body's status and the HTTP status are kept. When the body has no code, the error
    // text serves as the code. Only the message passes through redactSecrets.
    return StorageException(redactSecrets(message), status, httpStatus, error, code.empty() ? error : code);
}

QString normalizeObjectPath(const QString &path) {
    // Skipping empty parts drops leading, trailing and doubled slashes, so "/a//b/" gives "a/b"
    // and "///" gives an empty path.
    return path.split(u'/', Qt::SkipEmptyParts).join(u'/');
}

QString encodeObjectPath(const QString &path) {
    // After normalizing, no segment is empty or holds a slash. Each segment is encoded on its own,
    // so "my file.pdf" becomes "my%20file.pdf" and only the joining slashes stay literal.
    QStringList segments = normalizeObjectPath(path).split(u'/', Qt::SkipEmptyParts);
    for (QString &segment : segments) {
        segment = QString::fromLatin1(rest::percentEncode(segment));
    }
    return segments.join(u'/');
}

StorageClient::StorageClient(BackendClient &client)
    : m_client(client) {}

QCoro::Task<StorageObject> StorageClient::upload(QString bucket, QString path, QByteArray data,
                                                 QString contentType, int cacheControlSeconds, bool upsert) {
    // The normalized path is both encoded into the URL and returned as StorageObject::path, so
    // both use the same form.
    const QString objectPath = normalizeObjectPath(path);
    BackendCall call;
    call.method = QByteArrayLiteral("POST");
    call.url = m_client.config().serviceUrl(QStringLiteral("/storage/v1/object/") + encodeObjectPath(bucket) +
                                            u'/' + encodeObjectPath(objectPath));
    // Example: cacheControlSeconds 3600 gives "max-age=3600". x-upsert "false" asks the server to
    // refuse an existing object, and an empty contentType is sent as application/octet-stream.
    call.headers = {
        {QByteArrayLiteral("Content-Type"),
         contentType.isEmpty() ? QByteArrayLiteral("application/octet-stream") : contentType.toUtf8()},
        {QByteArrayLiteral("cache-control"), "max-age=" + QByteArray::number(cacheControlSeconds)},
        {QByteArrayLiteral("x-upsert"), upsert ? QByteArrayLiteral("true") : QByteArrayLiteral("false")}};
    call.body = std::move(data);
    call.deadline = m_client.uploadDeadline();
    const HttpResponse response = co_await m_client.sendAuthorized(std::move(call));
    const Json answer = parseAnswer(response);
    StorageObject object;
    object.path = objectPath;
    // A missing Id or Key yields a null default, which jsonText turns into an empty string, so id
    // and fullPath can be empty.
    object.id = QString::fromStdString(jsonText(answer.value("Id", Json())));
    object.fullPath = QString::fromStdString(jsonText(answer.value("Key", Json())));
    co_return object;
}

QCoro::Task<Json> StorageClient::remove(QString bucket, QStringList paths) {
    Json prefixes = Json::array();
    for (const QString &path : paths) {
        // The paths are normalized but not percent-encoded, because they travel in the JSON body
        // and not in the URL.
        prefixes.push_back(normalizeObjectPath(path).toStdString());
    }
    BackendCall call;
    call.method = QByteArrayLiteral("DELETE");
    call.url = m_client.config().serviceUrl(QStringLiteral("/storage/v1/object/") + encodeObjectPath(bucket));
    call.headers = {{QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")}};
    call.body = QByteArray::fromStdString(Json{{"prefixes", prefixes}}.dump());
    call.deadline = m_client.requestDeadline();
    const HttpResponse response = co_await m_client.sendAuthorized(std::move(call));
    Json answer = parseAnswer(response);
    co_return answer;
}

QCoro::Task<QUrl> StorageClient::createSignedUrl(QString bucket, QString path, int expiresInSeconds) {
    BackendCall call;
    call.method = QByteArrayLiteral("POST");
    call.url = m_client.config().serviceUrl(QStringLiteral("/storage/v1/object/sign/") +
                                            encodeObjectPath(bucket) + u'/' + encodeObjectPath(path));
    call.headers = {{QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")}};
    call.body = QByteArray::fromStdString(Json{{"expiresIn", expiresInSeconds}}.dump());
    call.deadline = m_client.requestDeadline();
    const HttpResponse response = co_await m_client.sendAuthorized(std::move(call));
    const Json answer = parseAnswer(response);
    const auto signedPath = answer.find("signedURL");
    if (signedPath == answer.end() || !signedPath->is_string() || signedPath->get<std::string>().empty()) {
        throw BackendException("The storage service sent no signed URL", response.status());
    }
    // The answer is relative to the storage prefix.
    const QUrl base = m_client.config().serviceUrl(QStringLiteral("/storage/v1"));
    // The signedURL text is appended to the fully encoded service URL for /storage/v1. Example:
    // "/object/sign/b/x?token=t" gives <service>/storage/v1/object/sign/b/x?token=t, and
    // TolerantMode accepts the text as sent.
    const QUrl url(base.toString(QUrl::FullyEncoded) + QString::fromStdString(signedPath->get<std::string>()),
                   QUrl::TolerantMode);
    if (!url.isValid()) {
        throw BackendException("The storage service sent an unusable signed URL", response.status());
    }
    co_return url;
}

} // namespace tavrin
