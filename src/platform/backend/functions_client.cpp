/*
 * Calls a backend function at /functions/v1/<name> through BackendClient::sendAuthorized with the
 * client's request deadline. It turns a relay-error header or a non-2xx status into a
 * BackendException and otherwise returns the status, content type and raw body.
 * FunctionResponse::json parses that body only when asked.
 */
#include "platform/backend/functions_client.h"

#include "platform/backend/backend_client.h"
#include "platform/backend/backend_errors.h"
#include "platform/backend/rest_errors.h"
#include "platform/backend/rest_query.h"

namespace tavrin {

nlohmann::ordered_json FunctionResponse::json() const {
    // With exceptions off, an empty or malformed body parses to a discarded value, which is
    // returned as null.
    const auto parsed = nlohmann::ordered_json::parse(body.begin(), body.end(), nullptr, false);
    return parsed.is_discarded() ? nlohmann::ordered_json() : parsed;
}

FunctionsClient::FunctionsClient(BackendClient &client)
    : m_client(client) {}

QCoro::Task<FunctionResponse> FunctionsClient::invoke(QString name, nlohmann::ordered_json body,
                                                      QByteArray method) {
    BackendCall call;
    call.method = method;
    // The name is percent-encoded before it goes into the path.
    call.url = m_client.config().serviceUrl(QStringLiteral("/functions/v1/") +
                                            QString::fromLatin1(rest::percentEncode(name)));
    // A GET, or a null body, sends neither a body nor a Content-Type. The default empty object is
    // still sent, as "{}".
    if (!body.is_null() && method != "GET") {
        call.headers = {{QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")}};
        call.body = QByteArray::fromStdString(body.dump());
    }
    call.deadline = m_client.requestDeadline();
    const HttpResponse response = co_await m_client.sendAuthorized(std::move(call));
    // The relay header is checked first and compared case-insensitively, so even a 2xx answer
    // carrying it throws.
    if (response.head.header("x-relay-error").compare("true", Qt::CaseInsensitive) == 0) {
        throw BackendException("Relay error invoking the function " + name.toStdString(), response.status());
    }
    if (response.status() < 200 || response.status() >= 300) {
        // The REST error parsed from the body keeps its code, details and hint. Only its message
        // is wrapped, for example "The function x failed with HTTP 500: <message>".
        const BackendException cause = restErrorFromResponse(response.status(), response.body);
        throw BackendException("The function " + name.toStdString() + " failed with HTTP " +
                                   std::to_string(response.status()) + ": " + cause.message(),
                               response.status(), cause.code(), cause.details(), cause.hint());
    }
    co_return FunctionResponse{response.status(), response.head.header("content-type"), response.body};
}

} // namespace tavrin
