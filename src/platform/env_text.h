#pragma once

// KEY=VALUE lines, as the local backend's env file holds them: blank lines and '#' comments are
// skipped, an "export " prefix and matching quotes around a value are dropped, and a key given
// twice keeps its last value.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <optional>

namespace tavrin {

QHash<QString, QString> parseEnvText(const QByteArray &text);

// An env file's text, or why it cannot be read.
struct EnvFileText {
    QByteArray text;
    std::optional<QString> problem;
};
EnvFileText readEnvFile(const QString &path);

} // namespace tavrin
