#pragma once

// Serverless functions of the backend: a JSON request with the user's bearer, any 2xx answer is
// the function's success.

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <nlohmann/json.hpp>

namespace tavrin {

class BackendClient;

struct FunctionResponse {
    int status = 0;
    QByteArray contentType;
    QByteArray body;

    // The body as JSON; null when it is empty or not JSON.
    nlohmann::ordered_json json() const;
};

class FunctionsClient {
public:
    explicit FunctionsClient(BackendClient &client);

    // A non-2xx answer throws BackendException with the function's status and message; a
    // transport failure throws NetworkException.
    QCoro::Task<FunctionResponse> invoke(QString name,
                                         nlohmann::ordered_json body = nlohmann::ordered_json::object(),
                                         QByteArray method = QByteArrayLiteral("POST"));

private:
    BackendClient &m_client;
};

} // namespace tavrin
