#pragma once

// What the end-to-end tests of the backend client share: the local backend the test fixture
// started (read from the env file TAVRIN_BACKEND_ENV names), fresh accounts, a credential store
// that a test can take away, and ways to run coroutines and wait for the event loop.

#include "platform/backend/backend_client.h"
#include "platform/backend/secret_store.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace tavrin::test {

struct LocalBackend {
    BackendConfig config;
    QString serviceKey;
    QString jwtSecret;
    QString outbox;
    QString pgHost;
    QString pgPort;

    // Throws std::runtime_error naming what is missing.
    static LocalBackend fromEnvironment();
};

// A credential store in memory. `available = false` stands for a machine without one.
class MemorySecretStore : public SecretStore {
public:
    QCoro::Task<SecretRead> read(QString key) override;
    QCoro::Task<bool> write(QString key, QByteArray value) override;
    QCoro::Task<bool> remove(QString key) override;

    bool available = true;
    QHash<QString, QByteArray> entries;
};

// An address nobody used before: "<tag>-<random>@example.test".
QString uniqueEmail(const QString &tag);
// A storage key of its own for each client under test (tests share one credential store).
QString uniqueStorageKey();

BackendClient::Options clientOptions(const LocalBackend &backend, QString storageKey = {},
                                     AuthClient::Clock clock = {});

// Runs a task to its end; the error text, empty on success.
std::string runTask(QCoro::Task<> task);

// Spins the event loop until `done` holds or the time is up; whether it holds.
bool waitFor(const std::function<bool()> &done, std::chrono::milliseconds limit = std::chrono::seconds(10));

// A tavrin-server of the test's own on the fixture's database (for what the shared one cannot
// do: wanting e-mails confirmed, going away and coming back). Its process ends with the object.
class ExtraServer {
public:
    enum class Confirmation { AtOnce, ByMail };

    // Throws std::runtime_error when the server does not come up.
    ExtraServer(const LocalBackend &backend, Confirmation confirmation);
    ~ExtraServer();

    ExtraServer(const ExtraServer &) = delete;
    ExtraServer &operator=(const ExtraServer &) = delete;

    const BackendConfig &config() const noexcept { return m_config; }
    QString outbox() const;

    // Ends the process; start() brings it back on the same port.
    void stop();
    void start();

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    BackendConfig m_config;
    quint16 m_port = 0;
};

// The verification link of the newest mail to `address` in `outbox` (waits for it up to 10 s);
// empty when none came.
QUrl mailedLink(const QString &outbox, const QString &address);
// Opens the link without following redirects: where the server sends the browser.
QUrl redirectTarget(const QUrl &link);

// A clock that runs `offset` ahead of the system clock; the offset can be changed.
struct ShiftedClock {
    std::shared_ptr<std::chrono::seconds> offset = std::make_shared<std::chrono::seconds>(0);
    AuthClient::Clock clock() const {
        return [offset = offset] { return std::chrono::system_clock::now() + *offset; };
    }
};

} // namespace tavrin::test
