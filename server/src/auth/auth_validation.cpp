/*
 * Checks input for the auth endpoints: it normalises e-mail addresses, vets new passwords, reads
 * PKCE challenge fields and checks verifiers against them, and decides whether a redirect URL may
 * be used. A redirect check runs from redirectAllowed through entryMatches to globMatches and
 * globExpression, which turns an allow-list glob into an anchored regular expression; host and
 * path are matched apart. It also makes random URL-safe tokens and SHA-256 hex digests, the form
 * under which tokens are looked up.
 */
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
    // The length counts UTF-16 units of the trimmed text, not bytes.
    if (trimmed.size() > 255)
        return validationFailed(QStringLiteral("Unable to validate email address: invalid format"));
    // Deliberately strict: no spaces, quotes, angle brackets or line breaks, so the address
    // can go into a mail header as it is.
    static const QRegularExpression shape(QStringLiteral(
        "^[a-z0-9.!#$%&'*+/"
        "=?^_`{|}~-]+@[a-z0-9](?:[a-z0-9-]{0,61}[a-z0-9])?(?:\\.[a-z0-9](?:[a-z0-9-]{0,61}[a-z0-9])?)+$"));
    // The domain needs at least one dot, each label 1 to 63 characters without a leading or
    // trailing hyphen, so "a@localhost" and "a@-x.com" fail.
    if (!shape.match(trimmed).hasMatch())
        return validationFailed(QStringLiteral("Unable to validate email address: invalid format"));
    return trimmed;
}

bool hasNul(const QString &text) {
    return text.contains(QChar(0));
}

std::optional<AuthError> checkNewPassword(const QString &password) {
    if (password.isEmpty())
        return validationFailed(QStringLiteral("Signup requires a valid password"));
    if (hasNul(password))
        return validationFailed(QStringLiteral("Password cannot contain NUL characters"));
    // The byte limit is checked before the length floor, so 37 copies of "é" (74 UTF-8 bytes) are
    // rejected as too long even though they are only 37 characters.
    if (password.toUtf8().size() > 72)
        return validationFailed(QStringLiteral("Password cannot be longer than 72 characters"));
    // Counted in UTF-16 units, so "abcde" fails with reason "length".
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
    // Lower-cased so "S256" and "s256" both pass the method check below.
    const QString method = text("code_challenge_method").toLower();
    // Neither field means no PKCE; exactly one of them is an error.
    if (challenge.isEmpty() && method.isEmpty())
        return std::optional<PkceRequest>();
    if (challenge.isEmpty() || method.isEmpty())
        return validationFailed(
            QStringLiteral("PKCE flow requires code_challenge_method and code_challenge"));
    // Only unreserved URL characters, 43 to 128 of them.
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
    // Any method other than "plain" is treated as s256, which is all readPkce lets through.
    if (method == QLatin1String("plain"))
        return constantTimeEquals(verifier.toUtf8(), expected);
    const QByteArray digest = QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256);
    // For s256 the challenge must be the base64url form of the verifier's SHA-256 digest.
    return constantTimeEquals(base64Url(digest), expected);
}

namespace {

// A glob as an anchored expression: "**" spans separators, "*" and "?" do not.
QRegularExpression globExpression(const QString &pattern, QChar separator) {
    const QString notSeparator =
        QStringLiteral("[^") + QRegularExpression::escape(QString(separator)) + QStringLiteral("]");
    QString out;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        // "**" is consumed as one token, so "a**b" becomes "a.*b", while "a*b" becomes "a[^.]*b"
        // with '.' as separator.
        if (c == QLatin1Char('*') && i + 1 < pattern.size() && pattern[i + 1] == QLatin1Char('*')) {
            out += QStringLiteral(".*");
            ++i;
        } else if (c == QLatin1Char('*')) {
            out += notSeparator + QLatin1Char('*');
        } else if (c == QLatin1Char('?')) {
            out += notSeparator;
        } else {
            out += QRegularExpression::escape(QString(c));
        }
    }
    // Anchored, so the glob must cover the whole text; dot-all lets "**" cross line breaks as
    // well.
    return QRegularExpression(QRegularExpression::anchoredPattern(out),
                              QRegularExpression::DotMatchesEverythingOption);
}

bool globMatches(const QString &pattern, const QString &text, QChar separator) {
    return globExpression(pattern, separator).match(text).hasMatch();
}

// "host" or "host:port" as the URL names it, host in its normalised lower-case form.
QString authorityOf(const QUrl &url) {
    return url.port() < 0 ? url.host() : url.host() + QLatin1Char(':') + QString::number(url.port());
}

bool entryMatches(const QString &entry, const QUrl &target) {
    const qsizetype schemeEnd = entry.indexOf(QLatin1String("://"));
    // An entry without a scheme, or starting with "://", never matches.
    if (schemeEnd <= 0)
        return false;
    if (entry.left(schemeEnd).compare(target.scheme(), Qt::CaseInsensitive) != 0)
        return false;
    const QString rest = entry.mid(schemeEnd + 3);
    const qsizetype slash = rest.indexOf(QLatin1Char('/'));
    const QString hostPattern = (slash < 0 ? rest : rest.left(slash)).toLower();
    const QString pathPattern = slash < 0 ? QString() : rest.mid(slash);
    if (!globMatches(hostPattern, authorityOf(target), QLatin1Char('.')))
        return false;
    QString pathAndQuery = target.path(QUrl::FullyEncoded);
    if (target.hasQuery())
        pathAndQuery += QLatin1Char('?') + target.query(QUrl::FullyEncoded);
    if (pathPattern.isEmpty())
        return pathAndQuery.isEmpty() || pathAndQuery == QLatin1String("/");
    return globMatches(pathPattern, pathAndQuery, QLatin1Char('/'));
}

} // namespace

bool redirectAllowed(const QString &url, const QString &siteUrl, const QStringList &allowList) {
    const QUrl target(url, QUrl::StrictMode);
    if (!target.isValid() || target.isRelative() || target.host().isEmpty() || !target.userInfo().isEmpty() ||
        hasNul(url))
        return false;
    // As the hosted service does: back to the site's own host, whatever the port or path.
    const QUrl site(siteUrl, QUrl::StrictMode);
    // Only http and https targets qualify here; other schemes must match an allow-list entry.
    if (site.isValid() && !site.host().isEmpty() && target.host() == site.host() &&
        (target.scheme() == QLatin1String("http") || target.scheme() == QLatin1String("https")))
        return true;
    for (const QString &entry : allowList)
        if (entryMatches(entry.trimmed(), target))
            return true;
    return false;
}

QByteArray randomToken(int bytes) {
    // The result is the base64url text of that many random bytes, longer than the byte count.
    QByteArray raw(bytes, Qt::Uninitialized);
    for (qsizetype i = 0; i < raw.size(); ++i)
        raw[i] = char(QRandomGenerator::system()->bounded(256));
    return base64Url(raw);
}

QByteArray sha256Hex(const QByteArray &data) {
    // Lower-case hex, 64 characters for any input.
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
}

} // namespace tavrin::server
