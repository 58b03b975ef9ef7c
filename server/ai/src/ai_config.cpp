/*
 * Reads the [ai] group of an INI file into an AiConfig, checking the values in a fixed order
 * (address, port, token, models, body limit) and returning at the first bad one with a message and
 * no config. On success the error string is empty. Only the worker count is not taken from the
 * file.
 */
#include "ai_config.h"

#include <QFileInfo>
#include <QSettings>
#include <QThread>
#include <algorithm>

namespace tavrin::ai {

namespace {

constexpr qsizetype kMinTokenLength = 32;

} // namespace

LoadedAiConfig loadAiConfig(const QString &path) {
    // QSettings gives no error for a missing file. Without this check an absent file would surface
    // as the token error.
    if (!QFileInfo(path).isReadable()) {
        return {std::nullopt, QStringLiteral("cannot read the configuration file %1").arg(path)};
    }
    QSettings ini(path, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("ai"));
    AiConfig config;
    const QString address =
        ini.value(QStringLiteral("listen_address"), QStringLiteral("127.0.0.1")).toString();
    if (!config.listenAddress.setAddress(address)) {
        return {std::nullopt, QStringLiteral("listen_address is not an IP address: %1").arg(address)};
    }
    bool ok = false;
    // Reading through toString().toInt makes a non-numeric value fail `ok` instead of becoming 0.
    // A port of 0 is accepted, and it is also the default.
    const int port = ini.value(QStringLiteral("port"), 0).toString().toInt(&ok);
    if (!ok || port < 0 || port > 65535) {
        return {std::nullopt, QStringLiteral("port must be a number from 0 to 65535")};
    }
    config.port = quint16(port);
    config.service.token = ini.value(QStringLiteral("token")).toString().trimmed();
    // The token is trimmed before its length is checked, so surrounding spaces do not count toward
    // the 32 characters.
    if (config.service.token.size() < kMinTokenLength) {
        // The value itself is a secret and is not repeated.
        return {std::nullopt,
                QStringLiteral("token is missing or shorter than %1 characters").arg(kMinTokenLength)};
    }
    QVariant models = ini.value(QStringLiteral("models"), QStringLiteral("qwen2.5:1.5b"));
    // QSettings reads an unquoted comma list as a list already.
    QStringList names = models.typeId() == QMetaType::QStringList
                            ? models.toStringList()
                            : models.toString().split(u',', Qt::SkipEmptyParts);
    for (QString &name : names) {
        name = name.trimmed();
    }
    // Drops entries that trimmed to nothing: "a, ,b", read as a list, leaves {"a", "b"}.
    names.removeAll(QString());
    if (names.isEmpty()) {
        return {std::nullopt, QStringLiteral("models names no model")};
    }
    config.service.models = names;
    const int maxBodyKb = ini.value(QStringLiteral("max_body_kb"), 128).toString().toInt(&ok);
    if (!ok || maxBodyKb < 1 || maxBodyKb > 1024) {
        return {std::nullopt, QStringLiteral("max_body_kb must be a number from 1 to 1024")};
    }
    // The setting is in kilobytes, so the default 128 becomes 131072 bytes.
    config.service.maxBodyBytes = qint64(maxBodyKb) * 1024;
    // The worker count follows the machine's thread count but is held between 1 and 4. For
    // example, 16 hardware threads give 4.
    config.service.workers = std::clamp(QThread::idealThreadCount(), 1, 4);
    return {config, QString()};
}

} // namespace tavrin::ai
