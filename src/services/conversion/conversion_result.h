#pragma once

// What a conversion of an attached file gives: the new file's bytes, its extension and MIME type;
// and the failure that carries the Russian sentence the screens show as it is.

#include <QByteArray>
#include <QString>
#include <stdexcept>

namespace tavrin {

struct ConversionResult {
    QByteArray bytes;
    QString extension; // without the full stop
    QString mimeType;
};

class ConversionException : public std::runtime_error {
public:
    explicit ConversionException(const QString &message)
        : std::runtime_error(message.toStdString())
        , m_message(message) {}
    const QString &message() const noexcept { return m_message; }

private:
    QString m_message;
};

} // namespace tavrin
