#pragma once

// The redirect that keeps signed-out users on the sign-in pages and returns them to where they
// were going.

#include <QString>
#include <optional>

namespace tavrin {

// Evaluated on every navigation: the new location, or none for no redirect.
std::optional<QString> authRedirect(const QString &location, bool signedIn);

// The bottom-bar tab of a location's path: 0 menu, 1 cards, 2 favourites, 3 search, 4 settings.
int shellTabIndex(const QString &path);

} // namespace tavrin
