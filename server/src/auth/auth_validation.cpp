#include "auth/auth_validation.h"

#include "jwt/jwt.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUrl>

namespace tavrin::server {

std::variant<QString, AuthError> normaliseEmail(const QString &email) {
    const QString trimmed = email.trimmed().toLower();
    if (trimmed.isEmpty())
        return validationFailed(QStringLiteral("To signup, please provide your email"));
    if (trimmed.size() > 255)
        return validationFailed(QStringLiteral("Unable to validate email address: invalid format"));
    // Deliberately strict: no spaces, quotes, angle brackets or line breaks, so the address
    // can go into a mail header as it is.
    static const QRegularExpression shape(QStringLiteral(
        "^[a-z0-9.!#$%&'*+/"
        "=?^_`{|}~-]+@[a-z0-9](?:[a-z0-9-]{0,61}[a-z0-9])?(?:\\.[a-z0-9](?:[a-z0-9-]{0,61}[a-z0-9])?)+$"));
    if (!shape.match(trimmed).hasMatch())
        return validationFailed(QStringLiteral("Unable to validate email address: invalid format"));
    return trimmed;
}

std::optional<AuthError> checkNewPassword(const QString &password) {
    if (password.isEmpty())
        return validationFailed(QStringLiteral("Signup requires a valid password"));
    if (password.toUtf8().size() > 72)
        return validationFailed(QStringLiteral("Password cannot be longer than 72 characters"));
    if (password.size() < 6)
        return AuthError{422,
                         "weak_password",
                         QStringLiteral("Password should be at least 6 characters."),
                         {QStringLiteral("length")},
                         false};
    return std::nullopt;
}

std::variant<std::optional<PkceRequest>, AuthError> readPkce(const Json &body) {
    auto text = [&body](const char *key) -> QString {
        const auto it = body.find(key);
        if (it == body.end() || !it->is_string())
            return {};
        return QString::fromStdString(it->get<std::string>());
    };
    const QString challenge = text("code_challenge");
    const QString method = text("code_challenge_method").toLower();
    if (challenge.isEmpty() && method.isEmpty())
        return std::optional<PkceRequest>();
    if (challenge.isEmpty() || method.isEmpty())
        return validationFailed(
            QStringLiteral("PKCE flow requires code_challenge_method and code_challenge"));
    static const QRegularExpression charset(QStringLiteral("^[a-zA-Z0-9._~-]{43,128}$"));
    if (!charset.match(challenge).hasMatch())
        return validationFailed(
            QStringLiteral("code challenge has to be between 43 and 128 characters long and "
                           "contain only unreserved characters"));
    if (method != QLatin1String("s256") && method != QLatin1String("plain"))
        return validationFailed(QStringLiteral("code challenge method not supported"));
    return std::optional<PkceRequest>(PkceRequest{challenge, method});
}

bool verifierMatches(const QString &verifier, const QString &challenge, const QString &method) {
    const QByteArray expected = challenge.toUtf8();
    if (method == QLatin1String("plain"))
        return constantTimeEquals(verifier.toUtf8(), expected);
    const QByteArray digest = QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256);
    return constantTimeEquals(base64Url(digest), expected);
}

bool redirectAllowed(const QString &url, const QStringList &allowList) {
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.isRelative())
        return false;
    if (allowList.isEmpty())
        return parsed.scheme() == QLatin1String("http") || parsed.scheme() == QLatin1String("https");
    for (const QString &pattern : allowList) {
        const QRegularExpression glob(QRegularExpression::anchoredPattern(
            QRegularExpression::escape(pattern).replace(QStringLiteral("\\*"), QStringLiteral(".*"))));
        if (glob.match(url).hasMatch())
            return true;
    }
    return false;
}

QByteArray randomToken(int bytes) {
    QByteArray raw(bytes, Qt::Uninitialized);
    for (qsizetype i = 0; i < raw.size(); ++i)
        raw[i] = char(QRandomGenerator::system()->bounded(256));
    return base64Url(raw);
}

QByteArray sha256Hex(const QByteArray &data) {
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
}

} // namespace tavrin::server
