/*
 * Turns an outside link into an application route. incomingLinkRoute accepts the application
 * scheme or the public site's origin, strips the site's base path, and lets routeOf accept only
 * invite or public pages with a well-formed token. openIncomingLink sends that route to the router
 * or reports the rejected link in a snack bar, and linkArgument picks the link off the command
 * line.
 */
#include "app/links/incoming_link.h"

#include "app/router/router.h"
#include "common/qml/snack_bar_controller.h"

namespace tavrin {

namespace {

// Tokens and slugs are URL-safe base64: anything else is not a link of ours.
bool isToken(const QString &value) {
    // Accepts 1 to 128 characters, each an ASCII letter, digit, '-' or '_'.
    if (value.isEmpty() || value.size() > 128) {
        return false;
    }
    for (const QChar c : value) {
        const bool allowed = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                             (c >= u'0' && c <= u'9') || c == u'-' || c == u'_';
        if (!allowed) {
            return false;
        }
    }
    return true;
}

// "<kind>/<value>" (without the leading slash) as a route, when kind is a page a link may open.
std::optional<QString> routeOf(QString rest) {
    // Trailing slashes go first, so "invite/abc/" still splits into exactly two parts and gives
    // "/invite/abc".
    while (rest.endsWith(u'/')) {
        rest.chop(1);
    }
    const QStringList parts = rest.split(u'/');
    if (parts.size() != 2 || (parts[0] != QLatin1String("invite") && parts[0] != QLatin1String("public")) ||
        !isToken(parts[1])) {
        return std::nullopt;
    }
    return QLatin1Char('/') + parts[0] + QLatin1Char('/') + parts[1];
}

bool sameOrigin(const QUrl &url, const QUrl &base) {
    return url.scheme().compare(base.scheme(), Qt::CaseInsensitive) == 0 &&
           url.host().compare(base.host(), Qt::CaseInsensitive) == 0 &&
           url.port(url.scheme() == QLatin1String("http") ? 80 : 443) ==
               base.port(base.scheme() == QLatin1String("http") ? 80 : 443);
}

} // namespace

std::optional<QString> incomingLinkRoute(const QString &link, const QUrl &siteBase) {
    const QString trimmed = link.trimmed();
    if (trimmed.isEmpty() || trimmed.size() > incomingLinkMaxLength) {
        return std::nullopt;
    }
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid() || !url.userInfo().isEmpty()) {
        return std::nullopt;
    }
    const QString path = url.path(QUrl::FullyDecoded);
    if (url.scheme().compare(QLatin1String(appLinkScheme), Qt::CaseInsensitive) == 0) {
        // "tavrin://invite/<token>" has the page kind as its host; "tavrin:/invite/<token>" and
        // "tavrin:///invite/<token>" carry it in the path.
        const QString rest =
            url.host().isEmpty() ? path.mid(path.startsWith(u'/') ? 1 : 0) : url.host() + path;
        // An application-scheme link with an explicit port is rejected.
        return url.port() == -1 ? routeOf(rest) : std::nullopt;
    }
    if (siteBase.isEmpty() || !sameOrigin(url, siteBase)) {
        return std::nullopt;
    }
    QString basePath = siteBase.path(QUrl::FullyDecoded);
    while (basePath.endsWith(u'/')) {
        basePath.chop(1);
    }
    if (!path.startsWith(basePath + QLatin1Char('/'))) {
        return std::nullopt;
    }
    return routeOf(path.mid(basePath.size() + 1));
}

std::optional<QString> linkArgument(const QStringList &arguments) {
    // Index 0 is skipped as the program itself; an argument starting with '-' counts as an option.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (!arguments[i].startsWith(u'-')) {
            return arguments[i];
        }
    }
    return std::nullopt;
}

bool openIncomingLink(const QString &link, const QUrl &siteBase, Router &router,
                      SnackBarController &snackBars) {
    const std::optional<QString> route = incomingLinkRoute(link, siteBase);
    if (!route) {
        snackBars.show(QStringLiteral("Эта ссылка не ведёт ни на приглашение, ни на публичную коллекцию"));
        return false;
    }
    router.go(*route);
    return true;
}

} // namespace tavrin
