#include "services/ai/ai_service_config.h"

#include "services/ai/ai_build_config.h"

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

} // namespace

AiServiceConfig AiServiceConfig::fromBuild() {
    return AiServiceConfig{QString::fromUtf8(build::aiServiceUrl), QString::fromUtf8(build::aiToken)};
}

void AiServiceConfig::applyEnvText(const QByteArray &text) {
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
        if (key == QLatin1String("TAVRIN_AI_URL")) {
            baseUrl = value;
        } else if (key == QLatin1String("TAVRIN_AI_TOKEN")) {
            token = value;
        }
    }
}

std::optional<QString> AiServiceConfig::applyEnvFile(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QStringLiteral("cannot read the env file %1: %2").arg(path, file.errorString());
    }
    applyEnvText(file.readAll());
    return std::nullopt;
}

} // namespace tavrin
