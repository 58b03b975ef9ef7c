/*
 * Reads the three sharing rows into their records through RowReader. An unknown or absent role
 * falls back to viewer, and an unknown or absent status falls back to valid. Some keys are read
 * only to check them and are then dropped.
 */
#include "models/sharing.h"

#include "models/row_reader.h"

namespace tavrin {

Collaborator collaboratorFromJson(const nlohmann::ordered_json &row) {
    const RowReader r("Collaborator", row);
    Collaborator collaborator;
    collaborator.userId = r.requiredString("user_id");
    collaborator.email = r.requiredString("email");
    collaborator.role = r.enumOr("role", kCollaboratorRoleNames, CollaboratorRole::viewer);
    // The result is dropped: the call only throws when created_at is present, not null, and not a
    // valid date-time text.
    r.optionalDateTime("created_at");
    return collaborator;
}

CollectionMembership collectionMembershipFromJson(const nlohmann::ordered_json &row) {
    const RowReader r("CollectionMembership", row);
    CollectionMembership membership;
    membership.collectionId = r.requiredString("collection_id");
    membership.name = r.requiredString("name");
    // stringOr gives the default only for absent or null; a color that is present but not text
    // still throws.
    membership.color = r.stringOr("color", kDefaultCollectionColor);
    membership.icon = r.stringOr("icon", kDefaultCollectionIcon);
    membership.role = r.enumOr("role", kCollaboratorRoleNames, CollaboratorRole::viewer);
    // Both reads only check their keys; neither value is kept in the membership.
    r.requiredString("owner_email");
    r.requiredDateTime("joined_at");
    return membership;
}

InviteInfo inviteInfoFromJson(const nlohmann::ordered_json &row) {
    const RowReader r("InviteInfo", row);
    InviteInfo info;
    // Checked and dropped, because InviteInfo has no collection id field.
    r.requiredString("collection_id");
    info.collectionName = r.stringOr("collection_name", kDefaultInviteCollectionName);
    info.collectionColor = r.stringOr("collection_color", kDefaultCollectionColor);
    info.role = r.enumOr("role", kCollaboratorRoleNames, CollaboratorRole::viewer);
    info.status = r.enumOr("status", kInviteStatusNames, InviteStatus::valid);
    return info;
}

} // namespace tavrin
