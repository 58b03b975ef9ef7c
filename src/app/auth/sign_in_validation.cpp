#include "app/auth/sign_in_validation.h"

#include <QRegularExpression>

namespace tavrin {

QString validateEmail(const QString &value) {
    const QString trimmed = value.trimmed();
    if (trimmed.isEmpty()) {
        return QStringLiteral("Введите email");
    }
    // Anchored at the start only: text after a valid beginning is accepted.
    static const QRegularExpression shape(QStringLiteral("^[^@]+@[^@]+\\.[^@]+"));
    if (!shape.match(trimmed).hasMatch()) {
        return QStringLiteral("Введите корректный email");
    }
    return {};
}

QString validateLoginPassword(const QString &value) {
    return value.isEmpty() ? QStringLiteral("Введите пароль") : QString();
}

QString validateNewPassword(const QString &value) {
    if (value.isEmpty()) {
        return QStringLiteral("Введите пароль");
    }
    // Characters as the user sees them: a pair of UTF-16 units is one character.
    if (value.toUcs4().size() < 6) {
        return QStringLiteral("Пароль минимум 6 символов");
    }
    return {};
}

QString validateRepeatedPassword(const QString &value, const QString &password) {
    if (value.isEmpty()) {
        return QStringLiteral("Подтвердите пароль");
    }
    if (value != password) {
        return QStringLiteral("Пароли не совпадают");
    }
    return {};
}

QString validateDisplayName(const QString &value) {
    return value.trimmed().isEmpty() ? QStringLiteral("Введите имя") : QString();
}

} // namespace tavrin
