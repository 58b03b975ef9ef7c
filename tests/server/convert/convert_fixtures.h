#pragma once

// What the converter's tests share: the fixtures of each document kind.

#include <QByteArray>
#include <QFile>
#include <QString>

namespace tavrin::test {

inline QByteArray fixture(const QString &name) {
    QFile file(QStringLiteral(TAVRIN_CONVERT_TEST_DATA "/") + name);
    if (!file.open(QIODevice::ReadOnly)) {
        qFatal("missing fixture %s", qPrintable(name));
    }
    return file.readAll();
}

} // namespace tavrin::test
