/*
 * Holds the sharing rules as free functions with no state: whether the user may edit a card, which
 * collections accept new cards, how invite and public links are built, and the role labels and
 * choices. The list form of canEditCardRule works out ownership and then delegates to the boolean
 * form. The role choice index follows the order of roleChoiceLabels().
 */
#include "data/sharing/sharing_rules.h"

#include <algorithm>

namespace tavrin {

bool canEditCardRule(const std::optional<std::string> &collectionId, const std::string &cardOwnerId,
                     const QString &userId, const std::vector<Collection> *collections,
                     std::optional<CollaboratorRole> role) {
    const std::string owner = userId.toStdString();
    // A null list, a missing collection id, or an id owned by someone else all give false.
    const bool own = collectionId && collections != nullptr &&
                     std::any_of(collections->begin(), collections->end(), [&](const Collection &collection) {
                         return collection.id == *collectionId && collection.userId == owner;
                     });
    return canEditCardRule(collectionId, cardOwnerId, userId, own, role);
}

bool canEditCardRule(const std::optional<std::string> &collectionId, const std::string &cardOwnerId,
                     const QString &userId, bool inOwnCollection, std::optional<CollaboratorRole> role) {
    // The checks run in order: no collection, signed out, card author, then owner or editor. For
    // example, a viewer may still edit a card they wrote in a shared collection.
    if (!collectionId) {
        return true;
    }
    if (userId.isEmpty()) {
        return false;
    }
    if (!cardOwnerId.empty() && cardOwnerId == userId.toStdString()) {
        return true;
    }
    return inOwnCollection || role == CollaboratorRole::editor;
}

std::vector<Collection> writableCollections(const std::vector<Collection> &collections, const QString &userId,
                                            const RoleOf &roleOf) {
    // The same answer as canEditCardRule for each collection. The rule looks the collection up in
    // the list to learn its owner; here each one is at hand, so the list is read once, not once per
    // collection.
    const std::string owner = userId.toStdString();
    std::vector<Collection> writable;
    for (const Collection &collection : collections) {
        // Without a roleOf function only collections the user owns qualify.
        const std::optional<CollaboratorRole> role = roleOf ? roleOf(collection.id) : std::nullopt;
        const bool own = collection.userId == owner;
        // When nobody is signed in the result is empty, even for a collection whose userId is
        // empty.
        if (!userId.isEmpty() && (own || role == CollaboratorRole::editor)) {
            writable.push_back(collection);
        }
    }
    return writable;
}

bool publicLinkOn(const Collection &collection) {
    return collection.isPublic && collection.publicSlug.has_value();
}

namespace {

QString linkUnder(const QUrl &siteBase, const QString &segment, const QString &value) {
    QString base = siteBase.toString(QUrl::FullyEncoded);
    // All trailing slashes are trimmed, so a base that ends in "/" or "//" still yields exactly
    // one separator.
    while (base.endsWith(QLatin1Char('/'))) {
        base.chop(1);
    }
    return base + QLatin1Char('/') + segment + QLatin1Char('/') +
           QString::fromLatin1(QUrl::toPercentEncoding(value));
}

} // namespace

QString inviteLinkUrl(const QUrl &siteBase, const QString &token) {
    return linkUnder(siteBase, QStringLiteral("invite"), token);
}

QString publicLinkUrl(const QUrl &siteBase, const QString &slug) {
    return linkUnder(siteBase, QStringLiteral("public"), slug);
}

QString roleLabel(CollaboratorRole role) {
    // Every role other than editor receives the viewer label.
    return role == CollaboratorRole::editor ? QStringLiteral("редактор") : QStringLiteral("читатель");
}

QStringList roleChoiceLabels() {
    return {roleLabel(CollaboratorRole::viewer), roleLabel(CollaboratorRole::editor)};
}

CollaboratorRole roleAtChoice(int index) {
    // Index 0 and any out-of-range index, such as -1 for no selection, map to viewer; only 1 maps
    // to editor.
    return index == 1 ? CollaboratorRole::editor : CollaboratorRole::viewer;
}

} // namespace tavrin
