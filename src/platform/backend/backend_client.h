#pragma once

// The process-wide client of the hosted backend: REST reads and writes, procedures, the auth
// session, storage, functions and realtime channels, all over one network manager. Every HTTP
// request carries the anon key as `apikey` and the session's access token (or the anon key when
// signed out) as its bearer; a request refused with 401 refreshes the session once and is sent
// again.

#include "platform/backend/auth_client.h"
#include "platform/backend/backend_config.h"
#include "platform/backend/backend_http.h"
#include "platform/backend/realtime_client.h"
#include "platform/backend/rest_builder.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>

class QNetworkAccessManager;

namespace tavrin {

class Preferences;
class SecretStore;
class StorageClient;
class FunctionsClient;

class BackendClient : public QObject {
    Q_OBJECT

public:
    struct Options {
        BackendConfig config;
        QString storageKey;      // empty: derived from the backend URL
        AuthClient::Clock clock; // empty: the system clock
        bool autoRefresh = true;
        std::chrono::milliseconds requestDeadline{std::chrono::seconds(60)};
        std::chrono::milliseconds uploadDeadline{std::chrono::minutes(5)};
        RealtimeClient::Timings realtime;
    };

    // `secrets` is where the session's tokens are kept (the credential store in the
    // application).
    BackendClient(Options options, Preferences &preferences, std::unique_ptr<SecretStore> secrets,
                  QObject *parent = nullptr);
    ~BackendClient() override;

    // Restores the stored session; never throws. After it, session() answers synchronously.
    QCoro::Task<> initialize();

    const BackendConfig &config() const noexcept { return m_http->config(); }
    AuthClient &auth() const noexcept { return *m_auth; }
    StorageClient &storage() const noexcept { return *m_storage; }
    FunctionsClient &functions() const noexcept { return *m_functions; }
    RealtimeClient &realtime() const noexcept { return *m_realtime; }
    bool hasSession() const noexcept { return m_auth->session().has_value(); }

    RestBuilder from(const QString &table);
    RestBuilder rpc(const QString &function, nlohmann::ordered_json args = nlohmann::ordered_json::object());

    // Sends a call with the current bearer (refreshing first when due, and once more after a
    // 401). Any HTTP status comes back; transport failures throw NetworkException.
    QCoro::Task<HttpResponse> sendAuthorized(BackendCall call);
    // A REST request: the answer's JSON, or BackendException for an error answer.
    QCoro::Task<nlohmann::ordered_json> sendRest(RestRequest request, RestRequest::Shape shape);

    std::chrono::milliseconds requestDeadline() const noexcept { return m_options.requestDeadline; }
    std::chrono::milliseconds uploadDeadline() const noexcept { return m_options.uploadDeadline; }

private:
    void followAuthEvents();

    Options m_options;
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::unique_ptr<SecretStore> m_secrets;
    std::unique_ptr<BackendHttp> m_http;
    AuthClient *m_auth = nullptr; // children
    RealtimeClient *m_realtime = nullptr;
    std::unique_ptr<StorageClient> m_storage;
    std::unique_ptr<FunctionsClient> m_functions;
};

} // namespace tavrin
