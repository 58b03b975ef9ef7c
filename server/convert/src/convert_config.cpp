/*
 * Reads the `[convert]` group of an INI file into a `ConvertConfig`, checking each setting against
 * its range or form. The result carries either a config with an empty error, or no config with an
 * error text that names the key. Number settings are all read before any is tested. The token,
 * storage address, programs and work folder are then checked in turn, and the first failure
 * returns.
 */
#include "convert_config.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace tavrin::convert {

namespace {

// Tokens shorter than this many characters, counted after trimming, are refused.
constexpr qsizetype kMinTokenLength = 32;

// A whole number setting within [low, high], or why not.
std::optional<int> numberSetting(const QSettings &ini, const QString &key, int fallback, int low, int high,
                                 QString &error) {
    bool ok = false;
    // The value is read as text and parsed as an integer, so "2.5" or "two" fail. The fallback
    // goes through the same range check.
    const int value = ini.value(key, fallback).toString().toInt(&ok);
    if (!ok || value < low || value > high) {
        // All callers share one `error`, and each failure overwrites it. When several settings are
        // bad, only the last one read is reported; with a bad port and a bad `workers`, the
        // message names `workers`.
        error = QStringLiteral("%1 must be a number from %2 to %3").arg(key).arg(low).arg(high);
        return std::nullopt;
    }
    return value;
}

// A program setting: a path, or a name found on the PATH.
std::optional<QString> programSetting(const QSettings &ini, const QString &key, QString &error) {
    // The key is its own default, so with no `soffice` setting the name "soffice" is looked up on
    // the PATH.
    const QString given = ini.value(key, key).toString().trimmed();
    // A value containing "/" is taken as a path and accepted only if it is executable. Anything
    // else is searched on the PATH.
    const QString found = given.contains(u'/') ? (QFileInfo(given).isExecutable() ? given : QString())
                                               : QStandardPaths::findExecutable(given);
    if (found.isEmpty()) {
        error = QStringLiteral("%1: no such program: %2 (see scripts/install-deps.sh)").arg(key, given);
        return std::nullopt;
    }
    // A relative path is made absolute against the current folder at load time.
    return QFileInfo(found).absoluteFilePath();
}

} // namespace

LoadedConvertConfig loadConvertConfig(const QString &path) {
    // Checked up front, so a missing file is reported as such instead of showing up as a missing
    // token or storage address.
    if (!QFileInfo(path).isReadable()) {
        return {std::nullopt, QStringLiteral("cannot read the configuration file %1").arg(path)};
    }
    QSettings ini(path, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("convert"));
    ConvertConfig config;
    const QString address =
        ini.value(QStringLiteral("listen_address"), QStringLiteral("127.0.0.1")).toString();
    // `setAddress` takes an IPv4 or IPv6 literal only; host names such as "localhost" are refused.
    if (!config.listenAddress.setAddress(address)) {
        return {std::nullopt, QStringLiteral("listen_address is not an IP address: %1").arg(address)};
    }
    QString error;
    // Port 0 lets the system pick a free port.
    const auto port = numberSetting(ini, QStringLiteral("port"), 0, 0, 65535, error);
    const auto maxInput = numberSetting(ini, QStringLiteral("max_input_mb"), 25, 1, 512, error);
    const auto maxOutput = numberSetting(ini, QStringLiteral("max_output_mb"), 64, 1, 1024, error);
    const auto timeLimit = numberSetting(ini, QStringLiteral("time_limit_s"), 120, 1, 600, error);
    const auto maxPages = numberSetting(ini, QStringLiteral("max_pages"), 300, 1, 10000, error);
    const auto workers = numberSetting(ini, QStringLiteral("workers"), 2, 1, 8, error);
    // Any missing value means `error` already holds a message from `numberSetting`.
    if (!port || !maxInput || !maxOutput || !timeLimit || !maxPages || !workers) {
        return {std::nullopt, error};
    }
    config.port = quint16(*port);
    config.service.token = ini.value(QStringLiteral("token")).toString().trimmed();
    if (config.service.token.size() < kMinTokenLength) {
        // The value itself is a secret and is not repeated.
        return {std::nullopt,
                QStringLiteral("token is missing or shorter than %1 characters").arg(kMinTokenLength)};
    }
    // `StrictMode` refuses malformed addresses. A host and an http or https scheme are also
    // required.
    const QUrl storage(ini.value(QStringLiteral("storage_url")).toString().trimmed(), QUrl::StrictMode);
    if (!storage.isValid() || storage.host().isEmpty() ||
        (storage.scheme() != QLatin1String("http") && storage.scheme() != QLatin1String("https"))) {
        return {std::nullopt, QStringLiteral("storage_url must be the backend's http(s) address")};
    }
    config.service.storageBase = storage;
    // Megabytes become bytes in 64-bit arithmetic: 1024 MB gives 1,073,741,824 bytes.
    config.service.maxInputBytes = qint64(*maxInput) * 1024 * 1024;
    config.service.workers = *workers;
    config.limits.maxOutputBytes = qint64(*maxOutput) * 1024 * 1024;
    config.limits.time = std::chrono::seconds(*timeLimit);
    config.limits.maxPages = *maxPages;
    // Pairs each program key with the field that receives its absolute path.
    const std::pair<QString, QString *> programs[] = {
        {QStringLiteral("soffice"), &config.tools.soffice},
        {QStringLiteral("pandoc"), &config.tools.pandoc},
        {QStringLiteral("pdftotext"), &config.tools.pdftotext},
        {QStringLiteral("pdftoppm"), &config.tools.pdftoppm},
        {QStringLiteral("pdfinfo"), &config.tools.pdfinfo},
    };
    // The programs are resolved in table order, and the first that cannot be found stops the load.
    for (const auto &[key, target] : programs) {
        const std::optional<QString> program = programSetting(ini, key, error);
        if (!program) {
            return {std::nullopt, error};
        }
        *target = *program;
    }
    // The folder must already exist and be writable; it is not created here.
    config.workDir = ini.value(QStringLiteral("work_dir"), QDir::tempPath()).toString();
    if (!QFileInfo(config.workDir).isDir() || !QFileInfo(config.workDir).isWritable()) {
        return {std::nullopt, QStringLiteral("work_dir is not a writable folder: %1").arg(config.workDir)};
    }
    return {config, QString()};
}

} // namespace tavrin::convert
