/*
 * Sends one document to the remote converter and turns its answer into a ConversionResult.
 * convertRemotely first checks the target with resultShape, then the address and the service
 * token, all before any network call. It then builds the JSON body with conversionRequestBody and
 * posts it through postToService with the configured deadline and answer cap. A missing response
 * or any status other than 200 becomes a ConversionException carrying one of the two message
 * helpers.
 */
#include "services/conversion/document_converter.h"

#include "services/service_post.h"

#include <nlohmann/json.hpp>

namespace tavrin {

namespace {

// Gives the extension and MIME type for each target, with empty bytes to be filled from the
// answer. The match is exact, so "PDF" gets nullopt, and "png" yields a ZIP.
std::optional<ConversionResult> resultShape(const QString &target) {
    if (target == QLatin1String("pdf")) {
        return ConversionResult{{}, QStringLiteral("pdf"), QStringLiteral("application/pdf")};
    }
    if (target == QLatin1String("txt")) {
        return ConversionResult{{}, QStringLiteral("txt"), QStringLiteral("text/plain")};
    }
    if (target == QLatin1String("png")) {
        return ConversionResult{{}, QStringLiteral("zip"), QStringLiteral("application/zip")};
    }
    return std::nullopt;
}

} // namespace

QString converterConnectionFailedMessage() {
    return QStringLiteral("Не удалось связаться с сервером конвертации.");
}

QString converterStatusMessage(int status) {
    return QStringLiteral("Сервер конвертации вернул %1").arg(status);
}

QByteArray conversionRequestBody(const QUrl &sourceUrl, const QString &target) {
    // ordered_json keeps source_url before to, and dump() is compact, e.g.
    // {"source_url":"<address>","to":"pdf"}.
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    body["source_url"] = sourceUrl.toString(QUrl::FullyEncoded).toStdString();
    body["to"] = target.toStdString();
    return QByteArray::fromStdString(body.dump());
}

DocumentConverter::DocumentConverter(DocumentConverterOptions options)
    : m_options(std::move(options)) {}

QCoro::Task<ConversionResult> DocumentConverter::convertRemotely(QUrl sourceUrl, QString target) const {
    const std::optional<ConversionResult> shape = resultShape(target);
    if (!shape) {
        throw ConversionException(QStringLiteral("Неизвестный формат: ") + target);
    }
    // A malformed address, one with no host, one aiUrlMayCarrySecrets refuses, or an empty service
    // token all fail here with the connection message, before anything is sent.
    const QUrl url(m_options.baseUrl + QStringLiteral("/convert"), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !aiUrlMayCarrySecrets(url) ||
        m_options.serviceToken.isEmpty()) {
        throw ConversionException(converterConnectionFailedMessage());
    }
    // userAccessToken may be unset; it is called only when set, and otherwise no user token goes
    // to aiRequestHeaders.
    const std::optional<QString> userToken =
        m_options.userAccessToken ? m_options.userAccessToken() : std::optional<QString>();
    ServicePost post{url, QByteArrayLiteral("application/json"), conversionRequestBody(sourceUrl, target),
                     aiRequestHeaders(m_options.serviceToken, userToken)};
    QCoro::Task<std::optional<HttpResponse>> sending =
        postToService(std::move(post), HttpLimits{m_options.deadline, m_options.maxAnswerBytes});
    std::optional<HttpResponse> response = co_await std::move(sending);
    if (!response) {
        throw ConversionException(converterConnectionFailedMessage());
    }
    if (response->status() != 200) {
        throw ConversionException(converterStatusMessage(response->status()));
    }
    // The body is the converted file as it is; its size is judged before it is stored.
    ConversionResult result = *shape;
    // The extension and MIME type come from the target, not from the answer, so a "png" request
    // returns the response bytes labelled zip and application/zip.
    result.bytes = std::move(response->body);
    co_return result;
}

} // namespace tavrin
