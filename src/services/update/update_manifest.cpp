/*
 * Turns the bytes of a version.json into an UpdateInfo, then derives the update decision and the
 * texts shown for it. parseUpdateManifest checks UTF-8, nesting depth and object shape before it
 * reads each key, and fails the whole read on any key of the wrong type. compareWithInstalled and
 * the text helpers then use only the parsed fields.
 */
#include "services/update/update_manifest.h"

#include "common/json_depth.h"

#include <QStringDecoder>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

namespace tavrin {

namespace {

using Json = nlohmann::ordered_json;

// A key's value: absent (or null) → nullopt; another type than text → failure.
struct TextField {
    bool ok = true;
    std::optional<QString> value;
};

TextField textField(const Json &object, const char *key) {
    const auto it = object.find(key);
    // A missing key and JSON null both fall to the default {true, nullopt}, so callers cannot tell
    // them apart.
    if (it == object.end() || it->is_null()) {
        return {};
    }
    if (!it->is_string()) {
        return {false, std::nullopt};
    }
    return {true, QString::fromStdString(it->get<std::string>())};
}

bool isLowerHexDigest(const QString &text) {
    if (text.size() != 64) {
        return false;
    }
    for (const QChar c : text) {
        // Upper case is refused here; parseUpdateManifest trims and lower-cases the text before
        // calling.
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'))) {
            return false;
        }
    }
    return true;
}

} // namespace

std::optional<UpdateInfo> parseUpdateManifest(const QByteArray &body) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(body);
    if (decoder.hasError()) {
        return std::nullopt;
    }
    // A manifest is one flat object: anything nested deeper is refused unread.
    if (!jsonDepthWithin(body, 8)) {
        return std::nullopt;
    }
    // Parses with exceptions off, so malformed JSON comes back as a discarded value instead of
    // throwing.
    const Json json = Json::parse(text.toStdString(), nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        return std::nullopt;
    }

    UpdateInfo info;
    if (const auto it = json.find("build"); it != json.end() && !it->is_null()) {
        if (!it->is_number()) {
            return std::nullopt;
        }
        const double build = it->get<double>();
        // Half the qint64 maximum is the bound, which keeps the double in range before it becomes
        // an integer; NaN and infinity fail as well.
        if (!std::isfinite(build) || std::abs(build) > double(std::numeric_limits<qint64>::max() / 2)) {
            return std::nullopt;
        }
        // Integers are read exactly, while other numbers truncate toward zero: 27.9 gives 27 and
        // -3.5 gives -3.
        info.build = it->is_number_integer() ? it->get<qint64>() : qint64(std::trunc(build));
    }
    const TextField version = textField(json, "version");
    const TextField url = textField(json, "url");
    const TextField winUrl = textField(json, "winUrl");
    const TextField notes = textField(json, "notes");
    const TextField sha256 = textField(json, "sha256");
    // One key of the wrong type rejects the whole manifest, even when every other key is fine.
    if (!version.ok || !url.ok || !winUrl.ok || !notes.ok || !sha256.ok) {
        return std::nullopt;
    }
    info.version = version.value.value_or(QString());
    info.url = url.value.value_or(QString());
    info.winUrl = winUrl.value;
    info.notes = notes.value.value_or(QString());
    if (sha256.value) {
        const QString digest = sha256.value->trimmed().toLower();
        // A digest that cannot be one would let any file through unchecked: refuse the manifest.
        if (!isLowerHexDigest(digest)) {
            return std::nullopt;
        }
        info.sha256 = digest.toLatin1();
    }
    return info;
}

qint64 installedBuildNumber(const QString &text) {
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? value : 0;
}

UpdateCheckResult compareWithInstalled(const UpdateInfo &manifest, qint64 installedBuild) {
    // Equal builds count as up to date, so a manifest without a build (0) never offers an update
    // over an installed build of 0 or more.
    if (installedBuild >= manifest.build) {
        return {UpdateCheckStatus::UpToDate, std::nullopt};
    }
    return {UpdateCheckStatus::UpdateAvailable, manifest};
}

QString installerUrl(const UpdateInfo &info) {
    if (info.winUrl && !info.winUrl->isEmpty()) {
        return *info.winUrl;
    }
    return info.url;
}

QString versionAndBuild(const UpdateInfo &info) {
    return info.version + QLatin1Char('.') + QString::number(info.build);
}

QString updateAvailableTitle(const UpdateInfo &info) {
    return QStringLiteral("Доступна версия ") + versionAndBuild(info);
}

QString updateDialogBody(const UpdateInfo &info) {
    return info.notes.isEmpty() ? QStringLiteral("Вышло обновление Tavrin.") : info.notes;
}

QString updateSnackBarText(const UpdateInfo &info) {
    QString text = updateAvailableTitle(info);
    if (!info.notes.isEmpty()) {
        text += QStringLiteral(" — ") + info.notes;
    }
    return text;
}

QString downloadTitle(const UpdateInfo &info) {
    return QStringLiteral("Скачивание ") + versionAndBuild(info) + QStringLiteral("…");
}

QString progressLabel(double fraction) {
    // Written as !(fraction > 0) so that NaN also gives the empty label; 0.374 gives 37%, and 1.2
    // is clamped to 100%.
    if (!(fraction > 0)) {
        return {};
    }
    return QString::number(qRound(std::min(fraction, 1.0) * 100)) + QLatin1Char('%');
}

QString upToDateMessage(const QString &installedVersion, const QString &installedBuild) {
    return QStringLiteral("У вас последняя версия ") + installedVersion + QLatin1Char('.') + installedBuild;
}

} // namespace tavrin
