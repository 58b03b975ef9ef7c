#include "platform/backend/redaction.h"

#include <QRegularExpression>

namespace tavrin {

namespace {

const QString redacted = QStringLiteral("<redacted>");

} // namespace

QString redactSecrets(QString text, const QStringList &secrets) {
    for (const QString &secret : secrets) {
        // Very short values would blank out ordinary words; real secrets are long.
        if (secret.size() >= 8) {
            text.replace(secret, redacted);
        }
    }
    // A JWT: base64url header starting with {" ("eyJ"), payload and an optional signature.
    static const QRegularExpression jwt(
        QStringLiteral("eyJ[A-Za-z0-9_-]*\\.[A-Za-z0-9_-]+(\\.[A-Za-z0-9_-]*)?"));
    text.replace(jwt, redacted);
    static const QRegularExpression queryToken(
        QStringLiteral("((?:^|[?&;\\s])(?:token|apikey|access_token|refresh_token)=)[^&\\s#\"']+"),
        QRegularExpression::CaseInsensitiveOption);
    text.replace(queryToken, QStringLiteral("\\1") + redacted);
    return text;
}

std::string redactSecrets(const std::string &text, const QStringList &secrets) {
    return redactSecrets(QString::fromStdString(text), secrets).toStdString();
}

} // namespace tavrin
