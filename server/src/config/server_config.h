#pragma once

#include <QHostAddress>
#include <QString>
#include <chrono>
#include <optional>

namespace tavrin::server {

// Twice the processor count, within [4, 32]: a request holds its connection only while its
// statements run, so two per core keep every core busy while some requests wait on I/O, without
// the contention of one connection per client.
int defaultPoolSize();

// Everything the server reads from its configuration file. There are no defaults for the
// secrets: a file without them is refused.
struct ServerConfig {
    QHostAddress listenAddress{QHostAddress::LocalHost};
    quint16 port = 0;
    // libpq connection string of the database the server works on.
    QString database;
    // Database connections (each with its worker thread); pool_size, else defaultPoolSize().
    int poolSize = defaultPoolSize();
    // Folder of the stored objects and the mail outbox.
    QString dataDir;
    QString outboxDir;
    QByteArray jwtSecret;
    QByteArray anonKey;
    QByteArray serviceKey;
    // Address clients use to reach this server; links in mails and token issuers start with it.
    QString publicUrl;
    // Where e-mail links land when a request names no (acceptable) redirect.
    QString siteUrl;
    // Redirect targets honoured in mail links (glob patterns); empty means any http(s) URL.
    QStringList redirectAllowList;
    int maxRows = 1000;
    bool autoConfirm = true;
    std::chrono::seconds accessTokenLifetime{3600};
    std::chrono::seconds refreshReuseInterval{10};
    std::chrono::seconds flowStateLifetime{300};
    std::chrono::seconds mailLinkLifetime{3600};
    // Requests per window and address (IP) on the auth endpoints that sign in or send mail.
    int ipRequestLimit = 1800;
    std::chrono::seconds ipRequestWindow{300};
    // Minimum time between two mails to the same address.
    std::chrono::seconds mailInterval{60};
    qint64 storageSizeLimit = 50 * 1024 * 1024;
};

struct ConfigResult {
    std::optional<ServerConfig> config;
    QString error;
};

// Reads an INI file ("key = value" lines, optional [server] section).
ConfigResult loadServerConfig(const QString &path);

} // namespace tavrin::server
