/*
 * Derives the page's rights: the owner manages and edits cards; any other signed-in user may leave
 * a known collection; an editor role edits cards too. With nobody signed in, every right is false.
 */
#include "organisation/sharing/collection_page_rights.h"

namespace tavrin {

CollectionPageRights collectionPageRights(const std::optional<Collection> &collection, const QString &userId,
                                          std::optional<CollaboratorRole> role) {
    CollectionPageRights rights;
    rights.owner = collection && !userId.isEmpty() && QString::fromStdString(collection->userId) == userId;
    rights.manage = rights.owner;
    rights.leave = collection && !rights.owner && !userId.isEmpty();
    // Editing cards by role does not need the collection to be known.
    rights.editCards = rights.owner || (!userId.isEmpty() && role == CollaboratorRole::editor);
    return rights;
}

} // namespace tavrin
