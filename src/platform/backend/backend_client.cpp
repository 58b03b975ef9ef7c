/*
 * Builds the backend client's parts around one network manager and HTTP layer and routes
 * authorized requests through the auth session. The constructor gives auth the shared secret store
 * and preferences, then followAuthEvents hands realtime each token change. sendAuthorized attaches
 * the bearer and, after a 401 for a session token, asks auth to recover and resends once with the
 * new token. sendRest adds the deadline and turns the answer into JSON or an exception.
 */
#include "platform/backend/backend_client.h"

#include "platform/backend/backend_errors.h"
#include "platform/backend/functions_client.h"
#include "platform/backend/realtime_client.h"
#include "platform/backend/rest_errors.h"
#include "platform/backend/secret_store.h"
#include "platform/backend/storage_client.h"

#include <QNetworkAccessManager>

namespace tavrin {

namespace {

using Json = nlohmann::ordered_json;

} // namespace

// m_http is built from m_network and m_options, which the class's member order initialises before
// it.
BackendClient::BackendClient(Options options, Preferences &preferences, std::unique_ptr<SecretStore> secrets,
                             QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_network(std::make_unique<QNetworkAccessManager>())
    , m_secrets(std::move(secrets))
    , m_http(std::make_unique<BackendHttp>(m_network.get(), m_options.config)) {
    // The auth deadline is capped at 30 s: the default 60 s gives auth requests 30 s, while a 10 s
    // option stays 10 s.
    m_auth =
        new AuthClient(*m_http, preferences, *m_secrets,
                       AuthClient::Options{m_options.storageKey, m_options.clock, m_options.autoRefresh,
                                           std::min(m_options.requestDeadline,
                                                    std::chrono::milliseconds(std::chrono::seconds(30)))},
                       this);
    m_realtime = new RealtimeClient(m_options.config, m_options.realtime, this);
    // Storage and functions get the whole client, so their requests can go through sendAuthorized.
    m_storage = std::make_unique<StorageClient>(*this);
    m_functions = std::make_unique<FunctionsClient>(*this);
    // Runs after auth and realtime exist, since the subscription uses both.
    followAuthEvents();
}

// The children (auth, realtime) refer to the network manager and the secret store: they go first.
BackendClient::~BackendClient() {
    delete m_realtime;
    delete m_auth;
}

QCoro::Task<> BackendClient::initialize() {
    co_await m_auth->initialize();
}

void BackendClient::followAuthEvents() {
    // Realtime channels act with the signed-in user's rights: they get every new token.
    m_auth->subscribe(m_realtime, [this](const AuthEvent &event) {
        // An event without a session, such as a sign-out, clears the realtime token with an empty
        // string.
        m_realtime->setAccessToken(event.session ? event.session->accessToken : QString());
    });
}

RestBuilder BackendClient::from(const QString &table) {
    RestRequest request;
    request.kind = RestRequest::Kind::Read;
    request.resource = table;
    return RestBuilder(this, std::move(request));
}

RestBuilder BackendClient::rpc(const QString &function, Json args) {
    RestRequest request;
    request.kind = RestRequest::Kind::Rpc;
    request.resource = function;
    request.body = args.is_null() ? Json::object() : std::move(args);
    return RestBuilder(this, std::move(request));
}

QCoro::Task<HttpResponse> BackendClient::sendAuthorized(BackendCall call) {
    QString token = co_await m_auth->requestToken();
    call.headers.append({QByteArrayLiteral("Authorization"), bearer(token)});
    // The index is kept so that the retry replaces this header instead of adding a second
    // Authorization.
    const qsizetype authorizationIndex = call.headers.size() - 1;
    // (No braced lists inside co_await expressions: g++ 12 miscompiles them.)
    QStringList secrets(token);
    HttpResponse response = co_await m_http->send(call, secrets);
    // A 401 for the anon key comes back as is, since a refresh cannot change that bearer; every
    // other status also returns directly.
    if (response.status() != 401 || token == m_http->config().anonKey) {
        co_return response;
    }
    // The token was refused (expired early, revoked, clock skew): one refresh, one more try.
    const bool retry = co_await m_auth->recoverFromRejection(token);
    // When auth has no different token to try, the caller gets the first 401 answer.
    if (!retry) {
        co_return response;
    }
    // Asked for again rather than reused, since recoverFromRejection reports only whether a new
    // token exists.
    token = co_await m_auth->requestToken();
    call.headers[authorizationIndex].second = bearer(token);
    secrets = QStringList(token);
    // The second answer returns whatever its status; there is no further retry.
    HttpResponse second = co_await m_http->send(std::move(call), secrets);
    co_return second;
}

QCoro::Task<Json> BackendClient::sendRest(RestRequest request, RestRequest::Shape shape) {
    BackendCall call = request.toCall(m_http->config(), shape);
    call.deadline = m_options.requestDeadline;
    const HttpResponse response = co_await sendAuthorized(std::move(call));
    // Read after the call, so this is the possibly refreshed token; signed out, the list holds an
    // empty string. It is handed to restErrorFromResponse as the secret list.
    const QStringList secrets{m_auth->session() ? m_auth->session()->accessToken : QString()};
    // Any status outside 2xx throws: 204 passes, 304 throws.
    if (response.status() < 200 || response.status() >= 300) {
        throw restErrorFromResponse(response.status(), response.body, secrets);
    }
    // An empty or whitespace-only body, as a 204 brings, yields null JSON rather than a parse
    // failure.
    if (response.body.trimmed().isEmpty()) {
        co_return Json();
    }
    Json parsed = Json::parse(response.body.begin(), response.body.end(), nullptr, false);
    if (parsed.is_discarded()) {
        throw BackendException("The backend answered with something that is not JSON", response.status());
    }
    co_return parsed;
}

} // namespace tavrin
