#pragma once

// The text of a file for the plain-text view: bytes and their form in, the text (or why there is
// none) out.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tavrin {

class PlainTextSource : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QByteArray bytes READ bytes WRITE setBytes NOTIFY bytesChanged)
    Q_PROPERTY(Form form READ form WRITE setForm NOTIFY formChanged)
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY textChanged)

public:
    enum Form { Text, Csv, Json };
    Q_ENUM(Form)

    explicit PlainTextSource(QObject *parent = nullptr);

    QByteArray bytes() const { return m_bytes; }
    void setBytes(const QByteArray &bytes);
    Form form() const noexcept { return m_form; }
    void setForm(Form form);
    QString text() const { return m_text; }
    QString errorText() const { return m_errorText; }

signals:
    void bytesChanged();
    void formChanged();
    void textChanged();

private:
    void rebuild();

    QByteArray m_bytes;
    Form m_form = Text;
    QString m_text;
    QString m_errorText;
};

} // namespace tavrin
