#pragma once

#include <QHostAddress>
#include <QString>
#include <QStringList>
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
    // REST requests of one caller that run on the pool at once (user_pool_share); more wait
    // their turn. A quarter of the pool, at least 2.
    int userPoolShare = 0;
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
    // Redirect targets honoured in mail links besides the site address (glob patterns: "*"
    // stays within a host label or path segment, "**" spans them).
    QStringList redirectAllowList;
    // Base of the public web pages (invite links); the site address when not set.
    QString publicSiteBase;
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
    // Longest lifetime a signed URL may ask for.
    std::chrono::seconds signedUrlMaxLifetime{7 * 24 * 3600};
    // Failed password sign-ins per window and client address.
    int passwordGuessLimit = 30;
    // The same per account, from whatever addresses (password_guess_limit_per_account; the
    // per-address limit when not set).
    int passwordGuessLimitPerAccount = 0;
    std::chrono::seconds passwordGuessWindow{300};
    // Invitation mails one user may send per window.
    int inviteSendLimit = 20;
    std::chrono::seconds inviteSendWindow{3600};
    // Connections of the auth service, apart from the pool, so that sign-in keeps working
    // while the other services are busy.
    int authPoolSize = 2;
    // Largest request body outside storage (which has storageSizeLimit).
    qint64 maxBodyBytes = 16 * 1024 * 1024;
    std::chrono::seconds headerTimeout{10};
    std::chrono::seconds idleTimeout{60};
    int maxConnectionsPerAddress = 256;
    int maxConnections = 4096;
    // Request bodies held in memory by all connections together (body_memory_budget_mb).
    qint64 bodyMemoryBudget = 256 * 1024 * 1024;
    // Slowest average rate a request body may arrive at (min_body_rate, bytes per second).
    int minBodyRate = 1024;
};

struct ConfigResult {
    std::optional<ServerConfig> config;
    QString error;
};

// Reads an INI file ("key = value" lines, optional [server] section).
ConfigResult loadServerConfig(const QString &path);

} // namespace tavrin::server
