/*
 * Builds the backend settings from build constants, lets an env text override them key by key,
 * checks them, and forms service URLs and the default storage key. Every URL passes through urlOf,
 * so a base URL never ends in a slash and serviceUrl can append paths that start with one.
 */
#include "platform/backend/backend_config.h"

#include "platform/backend/backend_build_config.h"
#include "platform/env_text.h"


namespace tavrin {

namespace {

QUrl urlOf(const QString &text) {
    QString trimmed = text.trimmed();
    while (trimmed.endsWith(u'/')) {
        trimmed.chop(1);
    }
    return trimmed.isEmpty() ? QUrl() : QUrl(trimmed, QUrl::StrictMode);
}

} // namespace

BackendConfig BackendConfig::fromBuild() {
    BackendConfig config;
    config.baseUrl = urlOf(QString::fromUtf8(build::backendUrl));
    config.anonKey = QString::fromUtf8(build::anonKey);
    config.publicSiteBase = urlOf(QString::fromUtf8(build::publicSiteBase));
    return config;
}

void BackendConfig::applyEnvText(const QByteArray &text) {
    const QHash<QString, QString> values = parseEnvText(text);
    // Only keys present in the text override; a present but blank URL value clears the URL.
    if (const auto url = values.find(QStringLiteral("TAVRIN_BACKEND_URL")); url != values.end()) {
        baseUrl = urlOf(*url);
    }
    if (const auto key = values.find(QStringLiteral("TAVRIN_ANON_KEY")); key != values.end()) {
        anonKey = *key;
    }
    if (const auto site = values.find(QStringLiteral("TAVRIN_PUBLIC_SITE_BASE")); site != values.end()) {
        publicSiteBase = urlOf(*site);
    }
}

// Checks run in order and the first problem found is returned. An empty public site base is
// allowed.
std::optional<QString> BackendConfig::problem() const {
    if (!baseUrl.isValid() || baseUrl.host().isEmpty() ||
        (baseUrl.scheme() != QLatin1String("http") && baseUrl.scheme() != QLatin1String("https"))) {
        return QStringLiteral("the backend URL must be an http or https URL with a host");
    }
    if (baseUrl.hasQuery() || baseUrl.hasFragment()) {
        return QStringLiteral("the backend URL must not carry a query or a fragment");
    }
    if (!publicSiteBase.isEmpty() && (!publicSiteBase.isValid() || publicSiteBase.host().isEmpty())) {
        return QStringLiteral("the public site base must be an absolute URL");
    }
    return std::nullopt;
}

QUrl BackendConfig::serviceUrl(const QString &path) const {
    QUrl url = baseUrl;
    QString basePath = url.path(QUrl::FullyEncoded);
    // Trailing slashes of the base path go, so "/api/" plus "/auth/v1" gives "/api/auth/v1".
    while (basePath.endsWith(u'/')) {
        basePath.chop(1);
    }
    url.setPath(basePath + path, QUrl::StrictMode);
    return url;
}

QString BackendConfig::defaultStorageKey() const {
    const QString host = baseUrl.host();
    // Only the first host label is used: host a.b.c gives sb-a-auth-token, and an empty host gives
    // sb--auth-token.
    return QStringLiteral("sb-%1-auth-token").arg(host.section(u'.', 0, 0));
}

} // namespace tavrin
