/*
 * Parses env-file text into a key-to-value map, and reads such a file from disk, returning either
 * its bytes or a message saying why it could not be read.
 */
#include "platform/env_text.h"

#include <QFile>
#include <QList>

namespace tavrin {

namespace {

QString unquoted(QString value) {
    // Only a matching pair is stripped: "x" and 'x' give x, 'x" stays as it is, and nothing inside
    // the quotes is unescaped.
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
        value.back() == value.front()) {
        return value.mid(1, value.size() - 2);
    }
    return value;
}

} // namespace

QHash<QString, QString> parseEnvText(const QByteArray &text) {
    QHash<QString, QString> values;
    for (const QByteArray &rawLine : text.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.isEmpty() || line.startsWith(u'#')) {
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        // A line with no '=' (-1) or with an empty key ('=' at 0, as in "=x") is skipped.
        if (equals <= 0) {
            continue;
        }
        QString key = line.left(equals).trimmed();
        if (key.startsWith(QLatin1String("export "))) {
            key = key.mid(7).trimmed();
        }
        // The value starts after the first '=', so A=b=c maps A to "b=c".
        values.insert(key, unquoted(line.mid(equals + 1).trimmed()));
    }
    return values;
}

EnvFileText readEnvFile(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {{}, QStringLiteral("cannot read the env file %1: %2").arg(path, file.errorString())};
    }
    return {file.readAll(), std::nullopt};
}

} // namespace tavrin
