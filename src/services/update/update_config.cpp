/*
 * Holds the update settings: the base URL, version and build number come from the build, and an
 * env-style text may replace the base URL. Two checks govern addresses: which schemes and hosts
 * are accepted at all, and whether a URL stays on the base's host.
 */
#include "services/update/update_config.h"

#include "platform/env_text.h"
#include "services/update/update_build_config.h"

#include <QHostAddress>

namespace tavrin {

UpdateConfig UpdateConfig::fromBuild() {
    return {QString::fromUtf8(build::updateBaseUrl), QString::fromUtf8(build::appVersion),
            QString::fromUtf8(build::appBuildNumber)};
}

void UpdateConfig::applyEnvText(const QByteArray &text) {
    const QHash<QString, QString> values = parseEnvText(text);
    // Only TAVRIN_UPDATE_URL is read, and its value replaces the base URL even when it is empty.
    if (const auto it = values.find(QStringLiteral("TAVRIN_UPDATE_URL")); it != values.end()) {
        baseUrl = *it;
    }
}

bool isTrustedUpdateAddress(const QUrl &url) {
    if (!url.isValid() || url.host().isEmpty()) {
        return false;
    }
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https")) {
        return true;
    }
    if (scheme != QLatin1String("http")) {
        return false;
    }
    const QString host = url.host().toLower();
    return host == QLatin1String("localhost") || QHostAddress(host).isLoopback();
}

bool isOnUpdateHost(const QUrl &url, const QUrl &base) {
    return url.scheme().compare(base.scheme(), Qt::CaseInsensitive) == 0 &&
           url.host().compare(base.host(), Qt::CaseInsensitive) == 0 &&
           url.port(url.scheme() == QLatin1String("https") ? 443 : 80) ==
               base.port(base.scheme() == QLatin1String("https") ? 443 : 80);
}

} // namespace tavrin
