#pragma once

// The field rules of the sign-in and registration forms. Each gives the message to show under
// the field, or the empty text when the value is valid.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tavrin {

QString validateEmail(const QString &value);
QString validateLoginPassword(const QString &value);
QString validateNewPassword(const QString &value);
QString validateRepeatedPassword(const QString &value, const QString &password);
QString validateDisplayName(const QString &value);

// The same rules for the views.
class SignInValidation : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE static QString email(const QString &value) { return validateEmail(value); }
    Q_INVOKABLE static QString loginPassword(const QString &value) { return validateLoginPassword(value); }
    Q_INVOKABLE static QString newPassword(const QString &value) { return validateNewPassword(value); }
    Q_INVOKABLE static QString repeatedPassword(const QString &value, const QString &password) {
        return validateRepeatedPassword(value, password);
    }
    Q_INVOKABLE static QString displayName(const QString &value) { return validateDisplayName(value); }
};

} // namespace tavrin
