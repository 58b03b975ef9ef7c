#pragma once

// The rules of sharing that views and providers apply: who may change a card, and the texts of
// the links the owner hands out.

#include "models/collection.h"
#include "models/sharing.h"

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tavrin {

// Whether the signed-in user (`userId`, empty when nobody is) may change a card of the given
// collection: a card without collection always; nobody signed in never; a card the user made
// (`cardOwnerId`), wherever it lies, always, as the backend lets its owner change it; a card of
// one of the user's own collections (as `collections` holds them; null while that list loads or
// failed) always; otherwise only as editor of the shared collection.
bool canEditCardRule(const std::optional<std::string> &collectionId, const std::string &cardOwnerId,
                     const QString &userId, const std::vector<Collection> *collections,
                     std::optional<CollaboratorRole> role);
// The same rule with the collection's owner already looked up: `inOwnCollection` tells whether the
// collection list holds the card's collection as one of the user's own.
bool canEditCardRule(const std::optional<std::string> &collectionId, const std::string &cardOwnerId,
                     const QString &userId, bool inOwnCollection, std::optional<CollaboratorRole> role);

// The user's role in a collection shared with them; none when it is not (or not known yet).
using RoleOf = std::function<std::optional<CollaboratorRole>(const std::string &collectionId)>;

// The collections of `collections` the user may put cards into, in list order: their own, and
// those shared with them as editor. A picker or drop target offers only these, since the backend
// refuses a viewer's write. Nobody signed in gets none.
std::vector<Collection> writableCollections(const std::vector<Collection> &collections, const QString &userId,
                                            const RoleOf &roleOf);

// Whether the collection's public link is on: it is public and the backend gave it a slug. A
// public flag without a slug has no link to show yet, so it counts as off.
bool publicLinkOn(const Collection &collection);

// "<site base>/invite/<token>" and "<site base>/public/<slug>". A slash ending the base is not
// doubled; the token or slug is percent-encoded, so a value from the backend can never add a
// path, a query or a fragment.
QString inviteLinkUrl(const QUrl &siteBase, const QString &token);
QString publicLinkUrl(const QUrl &siteBase, const QString &slug);

// "читатель" or "редактор".
QString roleLabel(CollaboratorRole role);

// The roles the share dialog offers, in the order of its choices: 0 reader, 1 editor.
QStringList roleChoiceLabels();
// The role of choice `index`: the editor for 1, the reader for anything else.
CollaboratorRole roleAtChoice(int index);

} // namespace tavrin
