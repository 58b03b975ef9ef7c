/*
 * Support for the backend tests. It reads the local backend's env file into LocalBackend, provides
 * an in-memory secret store, unique emails and storage keys, and client options. It runs
 * coroutines and event-loop polls to completion, and ExtraServer starts a second server process
 * from a generated configuration. The last helpers find a mailed verification link and a redirect
 * target. The waiting helpers block the caller while still processing Qt events; ExtraServer
 * writes server.ini in its constructor, starts the process at once, and stops it in its
 * destructor.
 */
#include "backend_test_support.h"

#include <QCoreApplication>
#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroTask>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUuid>
#include <stdexcept>

namespace tavrin::test {

// Throws if the variable is unset, the file cannot be read, or the parsed config reports a problem
// or has no anon key. applyEnvText parses the config, and the same text is then scanned again for
// the extra keys.
LocalBackend LocalBackend::fromEnvironment() {
    const QString path = qEnvironmentVariable("TAVRIN_BACKEND_ENV");
    if (path.isEmpty()) {
        throw std::runtime_error(
            "TAVRIN_BACKEND_ENV is not set: run this test through ctest (fixture local_backend)");
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("cannot read " + path.toStdString() + ": is the local backend running?");
    }
    const QByteArray text = file.readAll();
    LocalBackend backend;
    backend.config.applyEnvText(text);
    // Each line is split at its first '='. Lines with no '=', or starting with one, are skipped;
    // key and value are trimmed, the value is read as UTF-8, and unknown keys are ignored.
    for (const QByteArray &line : text.split('\n')) {
        const qsizetype equals = line.indexOf('=');
        if (equals <= 0) {
            continue;
        }
        const QByteArray key = line.left(equals).trimmed();
        const QString value = QString::fromUtf8(line.mid(equals + 1).trimmed());
        if (key == "TAVRIN_SERVICE_KEY") {
            backend.serviceKey = value;
        } else if (key == "TAVRIN_JWT_SECRET") {
            backend.jwtSecret = value;
        } else if (key == "TAVRIN_OUTBOX") {
            backend.outbox = value;
        } else if (key == "TAVRIN_PG_HOST") {
            backend.pgHost = value;
        } else if (key == "TAVRIN_PG_PORT") {
            backend.pgPort = value;
        }
    }
    if (backend.config.problem() || backend.config.anonKey.isEmpty()) {
        throw std::runtime_error("the backend env file " + path.toStdString() + " names no usable backend");
    }
    return backend;
}

// When the store is unavailable the result is a default SecretRead. Otherwise the status is Found
// or NotFound, and the value is filled only when found.
QCoro::Task<SecretRead> MemorySecretStore::read(QString key) {
    SecretRead result;
    if (!available) {
        co_return result;
    }
    const auto it = entries.constFind(key);
    result.status = it == entries.constEnd() ? SecretRead::Status::NotFound : SecretRead::Status::Found;
    if (it != entries.constEnd()) {
        result.value = *it;
    }
    co_return result;
}

// write and remove change nothing while the store is unavailable, and report that by returning
// false.
QCoro::Task<bool> MemorySecretStore::write(QString key, QByteArray value) {
    if (available) {
        entries.insert(key, value);
    }
    co_return available;
}

QCoro::Task<bool> MemorySecretStore::remove(QString key) {
    if (available) {
        entries.remove(key);
    }
    co_return available;
}

// Id128 gives 32 hex digits with no braces or dashes, so the address is tag, '-', the first 12 of
// those digits, then "@example.test".
QString uniqueEmail(const QString &tag) {
    return tag + u'-' + QUuid::createUuid().toString(QUuid::Id128).left(12) + QStringLiteral("@example.test");
}

// The key is "test-" followed by all 32 hex digits of a fresh UUID.
QString uniqueStorageKey() {
    return QStringLiteral("test-") + QUuid::createUuid().toString(QUuid::Id128);
}

BackendClient::Options clientOptions(const LocalBackend &backend, QString storageKey,
                                     AuthClient::Clock clock) {
    BackendClient::Options options;
    options.config = backend.config;
    // An empty key is replaced by a fresh one, so each such client stores its session under its
    // own key.
    options.storageKey = storageKey.isEmpty() ? uniqueStorageKey() : std::move(storageKey);
    options.clock = std::move(clock);
    options.requestDeadline = std::chrono::seconds(20);
    return options;
}

// Blocks until the task ends. It returns the exception message on failure, "unknown exception" for
// non-standard throws, and an empty string on success.
std::string runTask(QCoro::Task<> task) {
    const auto wrapper = [](QCoro::Task<> inner) -> QCoro::Task<std::string> {
        try {
            co_await std::move(inner);
        } catch (const std::exception &error) {
            co_return std::string(error.what());
        } catch (...) {
            co_return std::string("unknown exception");
        }
        co_return std::string();
    };
    return QCoro::waitFor(wrapper(std::move(task)));
}

// The predicate is checked before the deadline, so a condition that is already true succeeds even
// with a zero limit. Each pass processes events for up to 20 ms.
bool waitFor(const std::function<bool()> &done, std::chrono::milliseconds limit) {
    QDeadlineTimer deadline(limit);
    while (!done()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

namespace {

// Port 0 lets the system pick a free local port. The probe stops listening when it goes out of
// scope, leaving the port for the server.
quint16 freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// The manual redirect policy keeps the reply from following the redirect, so the Location header
// can be read. A missing header gives an empty URL.
QCoro::Task<QUrl> fetchRedirect(QUrl link) {
    QNetworkAccessManager network;
    QNetworkRequest request(link);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    const std::unique_ptr<QNetworkReply, QScopedPointerDeleteLater> reply(network.get(request));
    co_await reply.get();
    co_return QUrl(QString::fromUtf8(reply->rawHeader("Location")));
}

} // namespace

// The first arg call fills %1 to %9 and the second fills %10. AtOnce writes auto_confirm = 1,
// anything else 0. The data and outbox folders live in m_dir. m_config copies the backend config
// and swaps in this server's base URL.
ExtraServer::ExtraServer(const LocalBackend &backend, Confirmation confirmation) {
    m_port = freePort();
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(m_port);
    QDir(m_dir.path()).mkpath(QStringLiteral("data"));
    QDir(m_dir.path()).mkpath(QStringLiteral("outbox"));
    QFile ini(m_dir.filePath(QStringLiteral("server.ini")));
    if (!ini.open(QIODevice::WriteOnly)) {
        throw std::runtime_error("cannot write the server configuration");
    }
    const QString text =
        QStringLiteral("[server]\nlisten_address = 127.0.0.1\nport = %1\n"
                       "database = host=%2 port=%3 user=postgres dbname=tavrin\npool_size = 2\n"
                       "data_dir = %4\noutbox_dir = %5\njwt_secret = %6\nanon_key = %7\n"
                       "service_key = %8\npublic_url = %9\nauto_confirm = %10\nmail_interval = 0\n")
            .arg(QString::number(m_port), backend.pgHost, backend.pgPort,
                 m_dir.filePath(QStringLiteral("data")), outbox(), backend.jwtSecret, backend.config.anonKey,
                 backend.serviceKey, base)
            .arg(confirmation == Confirmation::AtOnce ? 1 : 0);
    ini.write(text.toUtf8());
    ini.close();
    m_config = backend.config;
    m_config.baseUrl = QUrl(base);
    start();
}

ExtraServer::~ExtraServer() {
    stop();
}

// Throws if the binary variable is unset or the process fails to start. Stderr is forwarded and
// stdout discarded. It then tries a 100 ms connection repeatedly for up to 10 s.
void ExtraServer::start() {
    const QString binary = qEnvironmentVariable("TAVRIN_SERVER_BIN");
    if (binary.isEmpty()) {
        throw std::runtime_error("TAVRIN_SERVER_BIN is not set");
    }
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.setStandardOutputFile(QProcess::nullDevice());
    m_process.start(binary, {QStringLiteral("--config"), m_dir.filePath(QStringLiteral("server.ini"))});
    if (!m_process.waitForStarted()) {
        throw std::runtime_error("the extra server did not start");
    }
    // Up once the port answers.
    const quint16 port = m_port;
    const bool up = waitFor(
        [port] {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, port);
            return socket.waitForConnected(100);
        },
        std::chrono::seconds(10));
    if (!up) {
        throw std::runtime_error("the extra server does not answer");
    }
}

// Does nothing if the process is not running. Otherwise it asks the process to terminate, waits 5
// s, then kills it and waits another 2 s.
void ExtraServer::stop() {
    if (m_process.state() == QProcess::NotRunning) {
        return;
    }
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(2000);
    }
}

QString ExtraServer::outbox() const {
    return m_dir.filePath(QStringLiteral("outbox"));
}

// Within a 10 s limit, scans the outbox files sorted by modification time, newest first. It skips
// unreadable files and mails that do not name the address, and returns the first verify link
// found; if none appears in time, the URL is empty.
QUrl mailedLink(const QString &outbox, const QString &address) {
    static const QRegularExpression link(QStringLiteral("(\\S*/auth/v1/verify\\?\\S+)"));
    QUrl found;
    waitFor(
        [&] {
            QDir dir(outbox);
            const QFileInfoList files = dir.entryInfoList(QDir::Files, QDir::Time);
            for (const QFileInfo &info : files) {
                QFile file(info.filePath());
                if (!file.open(QIODevice::ReadOnly)) {
                    continue;
                }
                const QString mail = QString::fromUtf8(file.readAll());
                if (!mail.contains(address)) {
                    continue;
                }
                const QRegularExpressionMatch match = link.match(mail);
                if (match.hasMatch()) {
                    found = QUrl(match.captured(1));
                    return true;
                }
            }
            return false;
        },
        std::chrono::seconds(10));
    return found;
}

// Blocks until the reply arrives and returns its Location, or an empty URL.
QUrl redirectTarget(const QUrl &link) {
    return QCoro::waitFor(fetchRedirect(link));
}

} // namespace tavrin::test
