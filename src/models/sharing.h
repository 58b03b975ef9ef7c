#pragma once

#include "models/collection.h"
#include "models/enum_names.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace tavrin {

// Rights in a shared collection.
enum class CollaboratorRole { viewer, editor };
// State of an invite link.
enum class InviteStatus { valid, expired, used };

inline constexpr EnumNames<CollaboratorRole, 2> kCollaboratorRoleNames{"CollaboratorRole",
                                                                       {"viewer", "editor"}};
inline constexpr EnumNames<InviteStatus, 3> kInviteStatusNames{"InviteStatus", {"valid", "expired", "used"}};

constexpr std::string_view toName(CollaboratorRole value) {
    return kCollaboratorRoleNames.nameOf(value);
}
constexpr std::string_view toName(InviteStatus value) {
    return kInviteStatusNames.nameOf(value);
}
inline std::string toText(CollaboratorRole value) {
    return kCollaboratorRoleNames.textOf(value);
}
inline std::string toText(InviteStatus value) {
    return kInviteStatusNames.textOf(value);
}
constexpr std::optional<CollaboratorRole> collaboratorRoleByName(std::string_view name) {
    return kCollaboratorRoleNames.byName(name);
}
constexpr std::optional<InviteStatus> inviteStatusByName(std::string_view name) {
    return kInviteStatusNames.byName(name);
}

inline constexpr std::string_view kDefaultInviteCollectionName = "Коллекция";

// A member of a shared collection as its owner sees it (a row of `list_collaborators`).
struct Collaborator {
    std::string userId{};
    std::string email{};
    CollaboratorRole role = CollaboratorRole::viewer;

    bool operator==(const Collaborator &) const = default;
};

// A collection shared with the signed-in user as the member sees it (a row of
// `get_shared_with_me`).
struct CollectionMembership {
    std::string collectionId{};
    std::string name{};
    std::string color{kDefaultCollectionColor};
    std::string icon{kDefaultCollectionIcon};
    CollaboratorRole role = CollaboratorRole::viewer;

    bool operator==(const CollectionMembership &) const = default;
};

// What an invite token grants (a row of `get_invite_info`).
struct InviteInfo {
    std::string collectionName{kDefaultInviteCollectionName};
    std::string collectionColor{kDefaultCollectionColor};
    CollaboratorRole role = CollaboratorRole::viewer;
    InviteStatus status = InviteStatus::valid;

    bool operator==(const InviteInfo &) const = default;
};

// The readers map the role "editor" to editor and anything else (none included) to viewer, and
// a status of "expired" or "used" to that state and anything else to valid. Each throws
// FormatError for a bad row:
// - collaborator: user_id and email required texts; created_at, when not null, a date-time text;
// - membership: collection_id, name, owner_email required texts, joined_at a date-time text;
// - invite: collection_id a required text.
Collaborator collaboratorFromJson(const nlohmann::ordered_json &row);
CollectionMembership collectionMembershipFromJson(const nlohmann::ordered_json &row);
InviteInfo inviteInfoFromJson(const nlohmann::ordered_json &row);

} // namespace tavrin
