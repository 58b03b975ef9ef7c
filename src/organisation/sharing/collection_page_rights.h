#pragma once

// What the collection page offers, by the user's relation to the collection.

#include "models/collection.h"
#include "models/sharing.h"

#include <QString>
#include <optional>

namespace tavrin {

struct CollectionPageRights {
    bool owner = false;
    // Share, edit and delete the collection (the owner).
    bool manage = false;
    // Leave it (a member: the collection is known and someone else's).
    bool leave = false;
    // Add, change, favourite, delete, select and reorder its cards.
    bool editCards = false;

    bool operator==(const CollectionPageRights &) const = default;
};

// `collection`: the page's collection as the collection list holds it, or none; `userId`: the
// signed-in user, empty when nobody is; `role`: the user's role when the collection is shared
// with them.
CollectionPageRights collectionPageRights(const std::optional<Collection> &collection, const QString &userId,
                                          std::optional<CollaboratorRole> role);

} // namespace tavrin
