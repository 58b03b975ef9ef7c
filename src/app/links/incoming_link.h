#pragma once

// Links that lead into the application from outside: an invite or public link of the public web
// site ("https://site/invite/<token>", "https://site/public/<slug>") or the same page in the
// application's own scheme ("tavrin://invite/<token>"), given on the command line, by the
// desktop's URL handler or by a later start of the application.

#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

namespace tavrin {

class Router;
class SnackBarController;

// The scheme the desktop entry registers for the application.
inline constexpr char appLinkScheme[] = "tavrin";

// The longest link taken; invite tokens and public slugs are a few dozen characters.
inline constexpr qsizetype incomingLinkMaxLength = 2048;

// The route of the page `link` leads to ("/invite/<token>" or "/public/<slug>"), or nothing when
// it leads to no page of the application: another host or scheme than the public site's, another
// path, or a token with characters no token has.
std::optional<QString> incomingLinkRoute(const QString &link, const QUrl &siteBase);

// The link among the program's arguments (the first one that is not an option), if any.
std::optional<QString> linkArgument(const QStringList &arguments);

// Shows the page of `link`; a link that leads to no page is told in a snack bar. Whether a page
// was shown.
bool openIncomingLink(const QString &link, const QUrl &siteBase, Router &router,
                      SnackBarController &snackBars);

} // namespace tavrin
