#include "platform/backend/backend_config.h"

#include "platform/backend/backend_build_config.h"

#include <QFile>

namespace tavrin {

namespace {

QString unquoted(QString value) {
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
        value.back() == value.front()) {
        return value.mid(1, value.size() - 2);
    }
    return value;
}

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
    for (const QByteArray &rawLine : text.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.isEmpty() || line.startsWith(u'#')) {
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0) {
            continue;
        }
        QString key = line.left(equals).trimmed();
        if (key.startsWith(QLatin1String("export "))) {
            key = key.mid(7).trimmed();
        }
        const QString value = unquoted(line.mid(equals + 1).trimmed());
        if (key == QLatin1String("TAVRIN_BACKEND_URL")) {
            baseUrl = urlOf(value);
        } else if (key == QLatin1String("TAVRIN_ANON_KEY")) {
            anonKey = value;
        } else if (key == QLatin1String("TAVRIN_PUBLIC_SITE_BASE")) {
            publicSiteBase = urlOf(value);
        }
    }
}

std::optional<QString> BackendConfig::applyEnvFile(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QStringLiteral("cannot read the backend env file %1: %2").arg(path, file.errorString());
    }
    applyEnvText(file.readAll());
    return std::nullopt;
}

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
    while (basePath.endsWith(u'/')) {
        basePath.chop(1);
    }
    url.setPath(basePath + path, QUrl::StrictMode);
    return url;
}

QString BackendConfig::defaultStorageKey() const {
    const QString host = baseUrl.host();
    return QStringLiteral("sb-%1-auth-token").arg(host.section(u'.', 0, 0));
}

} // namespace tavrin
