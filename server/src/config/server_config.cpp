/*
 * Reads the server configuration from an INI file into a ServerConfig, taking keys from a [server]
 * group when one exists and from the top level otherwise. Integer keys go through one table of
 * ranges; a missing key keeps its default and an out-of-range or non-numeric one fails the whole
 * load with a message naming the key. Derived values are then filled in, seconds become durations
 * and megabytes become bytes, before required keys are checked and directories made absolute. The
 * result carries either the config or an error text, never both.
 */
#include "config/server_config.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QThread>
#include <algorithm>

namespace tavrin::server {

namespace {

QString text(const QSettings &s, const char *key, const QString &fallback = {}) {
    const QVariant v = s.value(QLatin1String(key), fallback);
    // An unquoted value with commas comes back from QSettings as a list of its parts.
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList().join(QLatin1Char(',')).trimmed();
    return v.toString().trimmed();
}

// A comma-separated list; QSettings has split an unquoted one already.
QStringList list(const QSettings &s, const char *key) {
    const QVariant v = s.value(QLatin1String(key));
    const QStringList parts = v.typeId() == QMetaType::QStringList
                                  ? v.toStringList()
                                  : v.toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
    QStringList out;
    for (const QString &part : parts)
        if (!part.trimmed().isEmpty())
            out << part.trimmed();
    return out;
}

std::optional<int> number(const QSettings &s, const char *key, int fallback, int min, int max) {
    const QVariant v = s.value(QLatin1String(key));
    // A missing key returns the fallback unchecked against the range.
    if (!v.isValid())
        return fallback;
    bool ok = false;
    const int n = v.toString().trimmed().toInt(&ok);
    if (!ok || n < min || n > max)
        return std::nullopt;
    return n;
}

} // namespace

int defaultPoolSize() {
    // Twice the thread count, kept between 4 and 32: 1 thread gives 4, 8 give 16, 24 give 32.
    return std::clamp(2 * QThread::idealThreadCount(), 4, 32);
}

ConfigResult loadServerConfig(const QString &path) {
    // An unreadable path returns an error rather than an empty QSettings with all defaults.
    if (!QFileInfo(path).isReadable())
        return {std::nullopt, QStringLiteral("configuration file not readable: ") + path};
    QSettings s(path, QSettings::IniFormat);
    if (s.childGroups().contains(QStringLiteral("server")))
        s.beginGroup(QStringLiteral("server"));

    ServerConfig c;
    const QString address = text(s, "listen_address", QStringLiteral("127.0.0.1"));
    // The address must parse as an IP; a host name fails here.
    if (!c.listenAddress.setAddress(address))
        return {std::nullopt, QStringLiteral("bad listen_address: ") + address};

    struct IntSetting {
        const char *key;
        int *target;
        int min;
        int max;
    };
    int port = 0;
    int accessLifetime = 3600;
    int reuse = 10;
    int flowLifetime = 300;
    int linkLifetime = 3600;
    int window = 300;
    int mailInterval = 60;
    int autoConfirm = 1;
    int sizeLimitMb = 50;
    int signedUrlMax = 7 * 24 * 3600;
    int guessWindow = 300;
    int inviteWindow = 3600;
    int maxBodyMb = 16;
    int headerTimeout = 10;
    int idleTimeout = 60;
    int bodyBudgetMb = 256;
    // Each entry's fallback is the target's current value, so fields of c keep their ServerConfig
    // defaults when their key is absent.
    const IntSetting ints[] = {
        {"port", &port, 0, 65535},
        {"pool_size", &c.poolSize, 1, 64},
        {"user_pool_share", &c.userPoolShare, 0, 64},
        {"max_rows", &c.maxRows, 0, 100000000},
        {"auto_confirm", &autoConfirm, 0, 1},
        {"access_token_lifetime", &accessLifetime, 30, 7 * 24 * 3600},
        {"refresh_reuse_interval", &reuse, 0, 3600},
        {"flow_state_lifetime", &flowLifetime, 30, 24 * 3600},
        {"mail_link_lifetime", &linkLifetime, 60, 7 * 24 * 3600},
        {"ip_request_limit", &c.ipRequestLimit, 1, 100000000},
        {"ip_request_window", &window, 1, 24 * 3600},
        {"mail_interval", &mailInterval, 0, 24 * 3600},
        {"storage_size_limit_mb", &sizeLimitMb, 1, 4096},
        {"signed_url_max_lifetime", &signedUrlMax, 1, 365 * 24 * 3600},
        {"password_guess_limit", &c.passwordGuessLimit, 1, 100000000},
        {"password_guess_limit_per_account", &c.passwordGuessLimitPerAccount, 0, 100000000},
        {"password_guess_window", &guessWindow, 1, 24 * 3600},
        {"invite_send_limit", &c.inviteSendLimit, 1, 100000000},
        {"invite_send_window", &inviteWindow, 1, 7 * 24 * 3600},
        {"auth_pool_size", &c.authPoolSize, 1, 16},
        {"max_body_mb", &maxBodyMb, 1, 1024},
        {"header_timeout", &headerTimeout, 1, 600},
        {"idle_timeout", &idleTimeout, 1, 3600},
        {"max_connections_per_address", &c.maxConnectionsPerAddress, 1, 1000000},
        {"max_connections", &c.maxConnections, 1, 1000000},
        {"body_memory_budget_mb", &bodyBudgetMb, 1, 65536},
        {"min_body_rate", &c.minBodyRate, 1, 1000000000},
    };
    for (const auto &setting : ints) {
        const auto value = number(s, setting.key, *setting.target, setting.min, setting.max);
        if (!value)
            return {std::nullopt, QStringLiteral("bad value for ") + QLatin1String(setting.key)};
        *setting.target = *value;
    }
    c.port = static_cast<quint16>(port);
    // 0 means the per-account limit equals the overall one.
    if (c.passwordGuessLimitPerAccount == 0)
        c.passwordGuessLimitPerAccount = c.passwordGuessLimit;
    if (c.userPoolShare == 0)
        c.userPoolShare = qMax(2, c.poolSize / 4);
    c.autoConfirm = autoConfirm == 1;
    c.accessTokenLifetime = std::chrono::seconds(accessLifetime);
    c.refreshReuseInterval = std::chrono::seconds(reuse);
    c.flowStateLifetime = std::chrono::seconds(flowLifetime);
    c.mailLinkLifetime = std::chrono::seconds(linkLifetime);
    c.ipRequestWindow = std::chrono::seconds(window);
    c.mailInterval = std::chrono::seconds(mailInterval);
    // 50 MB becomes 52428800 bytes; qint64 keeps large values such as 65536 MB from overflowing
    // int.
    c.storageSizeLimit = qint64(sizeLimitMb) * 1024 * 1024;
    c.signedUrlMaxLifetime = std::chrono::seconds(signedUrlMax);
    c.passwordGuessWindow = std::chrono::seconds(guessWindow);
    c.inviteSendWindow = std::chrono::seconds(inviteWindow);
    c.maxBodyBytes = qint64(maxBodyMb) * 1024 * 1024;
    c.headerTimeout = std::chrono::seconds(headerTimeout);
    c.idleTimeout = std::chrono::seconds(idleTimeout);
    c.bodyMemoryBudget = qint64(bodyBudgetMb) * 1024 * 1024;

    c.database = text(s, "database");
    c.dataDir = text(s, "data_dir");
    c.outboxDir = text(s, "outbox_dir");
    c.jwtSecret = text(s, "jwt_secret").toUtf8();
    c.anonKey = text(s, "anon_key").toUtf8();
    c.serviceKey = text(s, "service_key").toUtf8();
    c.publicUrl = text(s, "public_url");
    c.siteUrl = text(s, "site_url");
    c.redirectAllowList = list(s, "redirect_allow_list");
    c.publicSiteBase = text(s, "public_site_base");
    while (c.publicSiteBase.endsWith(QLatin1Char('/')))
        c.publicSiteBase.chop(1);

    if (c.database.isEmpty())
        return {std::nullopt, QStringLiteral("database is not set")};
    if (c.dataDir.isEmpty())
        return {std::nullopt, QStringLiteral("data_dir is not set")};
    // Counted in UTF-8 bytes after trimming.
    if (c.jwtSecret.size() < 32)
        return {std::nullopt, QStringLiteral("jwt_secret must be at least 32 characters")};
    if (c.anonKey.isEmpty() || c.serviceKey.isEmpty())
        return {std::nullopt, QStringLiteral("anon_key and service_key must be set")};
    // A relative path is resolved against the process's working directory at load time.
    c.dataDir = QDir(c.dataDir).absolutePath();
    // The outbox default sits under the now absolute data dir; the final absolutePath also
    // resolves a relative outbox_dir.
    if (c.outboxDir.isEmpty())
        c.outboxDir = c.dataDir + QStringLiteral("/outbox");
    c.outboxDir = QDir(c.outboxDir).absolutePath();
    return {std::move(c), {}};
}

} // namespace tavrin::server
