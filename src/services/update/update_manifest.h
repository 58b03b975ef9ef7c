#pragma once

// The version manifest the update host publishes (`version.json`) and the decisions taken from
// it alone: whether it offers a newer build, where its installer is, and the texts that name it.

#include <QByteArray>
#include <QString>
#include <optional>

namespace tavrin {

enum class UpdateCheckStatus { UpdateAvailable, UpToDate, Error };

struct UpdateInfo {
    QString version;  // empty when absent
    qint64 build = 0; // 0 when absent; a fraction is truncated toward zero
    QString url;      // empty when absent
    std::optional<QString> winUrl;
    QString notes; // empty when absent
    // Lower-case hex SHA-256 of the installer, when the manifest gives one: a download whose
    // bytes do not match it is never started.
    std::optional<QByteArray> sha256;

    bool operator==(const UpdateInfo &) const = default;
};

struct UpdateCheckResult {
    UpdateCheckStatus status = UpdateCheckStatus::Error;
    std::optional<UpdateInfo> info; // only for UpdateAvailable
};

// Reads a manifest: a UTF-8 JSON object whose known keys have their own types (a key present
// with another type fails the whole read; JSON null counts as absent). nullopt when unreadable.
std::optional<UpdateInfo> parseUpdateManifest(const QByteArray &body);

// The installed build number from its text: 0 when it is not a whole number.
qint64 installedBuildNumber(const QString &text);

// UpToDate when the installed build is at least the manifest's, else UpdateAvailable with it.
UpdateCheckResult compareWithInstalled(const UpdateInfo &manifest, qint64 installedBuild);

// winUrl when present and not empty, else url.
QString installerUrl(const UpdateInfo &info);

// "1.4.0.27": the version, a point and the build.
QString versionAndBuild(const UpdateInfo &info);
// "Доступна версия 1.4.0.27"
QString updateAvailableTitle(const UpdateInfo &info);
// The dialog's body: the notes, or "Вышло обновление Tavrin." without notes.
QString updateDialogBody(const UpdateInfo &info);
// The start-up snack bar: the title, then " — " and the notes when there are notes.
QString updateSnackBarText(const UpdateInfo &info);
// "Скачивание 1.4.0.27…"
QString downloadTitle(const UpdateInfo &info);
// "" while nothing is known (0), else the fraction as a whole percentage ("37%").
QString progressLabel(double fraction);
// "У вас последняя версия 0.1.0.1"
QString upToDateMessage(const QString &installedVersion, const QString &installedBuild);

} // namespace tavrin
