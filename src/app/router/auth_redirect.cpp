/*
 * Decides the sign-in redirect for a location and the bottom-bar tab for a path. authRedirect
 * parses the location and sorts its path into a sign-in page, an open page or neither. It then
 * returns a new target or none. The router calls it again on each target until no redirect comes
 * back.
 */
#include "app/router/auth_redirect.h"

#include "app/router/location.h"

namespace tavrin {

std::optional<QString> authRedirect(const QString &location, bool signedIn) {
    const Location parsed = parseLocation(location);
    const bool onSignInPage =
        parsed.path == QLatin1String("/login") || parsed.path == QLatin1String("/register");
    // The trailing slash keeps "/publicity" out.
    const bool onOpenPage = parsed.path.startsWith(QLatin1String("/public/")) ||
                            parsed.path.startsWith(QLatin1String("/invite/"));

    if (!signedIn && !onSignInPage && !onOpenPage) {
        // The whole location is encoded, query included, so "/collection/a?x=1" becomes
        // "/login?next=%2Fcollection%2Fa%3Fx%3D1".
        return QStringLiteral("/login?next=") + encodeUriComponent(parsed.full());
    }
    if (signedIn && onSignInPage) {
        // A missing or unsafe next falls back to /home.
        return sanitizeNextPath(parsed.queryParameter(QStringLiteral("next")))
            .value_or(QStringLiteral("/home"));
    }
    if (signedIn && parsed.path == QLatin1String("/")) {
        return QStringLiteral("/home");
    }
    return std::nullopt;
}

int shellTabIndex(const QString &path) {
    // These are prefix tests, so "/collections" also gives 0, while "/home" and unknown paths fall
    // through to 1.
    if (path.startsWith(QLatin1String("/search"))) {
        return 3;
    }
    if (path.startsWith(QLatin1String("/settings"))) {
        return 4;
    }
    if (path.startsWith(QLatin1String("/favorites"))) {
        return 2;
    }
    if (path.startsWith(QLatin1String("/collection"))) {
        return 0;
    }
    return 1;
}

} // namespace tavrin
