#pragma once

#include <QByteArray>
#include <QHash>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QString>
#include <QTcpSocket>
#include <memory>
#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

namespace tavrin::test {

using Json = nlohmann::ordered_json;

// What local-backend.sh wrote into backend.env ($TAVRIN_BACKEND_ENV).
struct BackendEnv {
    QString url;
    QByteArray anonKey;
    QByteArray serviceKey;
    QByteArray jwtSecret;
    QString outbox;
    QByteArray pgHost; // the database's socket folder and port, for tests that read it directly
    QByteArray pgPort;

    // The services beside it, when they started.
    QString aiUrl;
    QByteArray aiToken;
    QString converterUrl;
    QByteArray converterToken;

    static BackendEnv load();
};

struct Reply {
    int status = 0;
    QByteArray body;
    QHash<QByteArray, QByteArray> headers; // lower-case names

    Json json() const;
    QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
};

using Headers = std::vector<std::pair<QByteArray, QByteArray>>;

// A plain HTTP client against the running server; each call waits for its answer.
class BackendClient {
public:
    explicit BackendClient(BackendEnv env);

    // pathAndQuery is sent as written (already percent-encoded).
    Reply send(const QByteArray &verb, const QByteArray &pathAndQuery, const Headers &headers = {},
               const QByteArray &body = {}, bool withApiKey = true);
    // The same over a plain socket, so the path reaches the server exactly as written (the
    // network manager would normalise "." and ".." segments first).
    Reply sendRaw(const QByteArray &verb, const QByteArray &pathAndQuery, const Headers &headers = {},
                  const QByteArray &body = {});
    // apikey + Authorization (the token, or the anon key) + JSON content type.
    Headers auth(const QByteArray &token = {}) const;
    const BackendEnv &env() const { return m_env; }

private:
    BackendEnv m_env;
    QNetworkAccessManager m_nam;
};

struct TestUser {
    QString id;
    QString email;
    QString password;
    QByteArray accessToken;
    QString refreshToken;
};

// Signs up a fresh user with a unique address (auto-confirm is on locally).
TestUser signUp(BackendClient &client, const QString &label);
QString uniqueEmail(const QString &label);
// A second tavrin-server over the fixture's database with some settings changed, for
// behaviour that depends on them (rate limits, auto-confirm). Stopped when destroyed.
class ExtraServer {
public:
    explicit ExtraServer(const QHash<QString, QString> &overrides);
    ~ExtraServer();
    ExtraServer(const ExtraServer &) = delete;
    ExtraServer &operator=(const ExtraServer &) = delete;

    BackendEnv env() const { return m_env; }
    // The server process, for the harness to look at its memory.
    qint64 pid() const;

private:
    std::unique_ptr<QProcess> m_process;
    BackendEnv m_env;
    QString m_configPath;
};

// Opens a connection to the server of `env` (not yet sending anything).
std::unique_ptr<QTcpSocket> connectTo(const BackendEnv &env);
// A process's resident memory in bytes, read from /proc; -1 when it cannot be read.
qint64 residentBytes(qint64 pid);
// Percent-encodes a query value strictly (every reserved character, '+' included).
QByteArray q(const QString &value);
// A query filter whose regular expressions take PostgreSQL seconds each to compile: a
// request that runs until its statement time-out.
QByteArray runawayFilter();
// An HS256 token signed with the given secret.
QByteArray makeJwt(const Json &claims, const QByteArray &secret);
// The newest outbox mail sent to an address, or empty.
QString latestMailTo(const QString &outbox, const QString &address);

} // namespace tavrin::test
