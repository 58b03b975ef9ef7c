#pragma once

// Every sharing procedure of the backend and the invitation mail function. Stateless; each call
// is one request, and a failure reaches the caller as the backend client threw it (the screens
// describe it themselves).

#include "models/sharing.h"

#include <QCoro/QCoroTask>
#include <optional>
#include <string>
#include <vector>

namespace tavrin {

class BackendClient;

class SharingRepository {
public:
    explicit SharingRepository(BackendClient &backend);
    virtual ~SharingRepository() = default;

    SharingRepository(const SharingRepository &) = delete;
    SharingRepository &operator=(const SharingRepository &) = delete;

    // The members of one of the user's collections, in the backend's order.
    virtual QCoro::Task<std::vector<Collaborator>> listCollaborators(std::string collectionId) const;
    // The new (or changed) membership; throws when the backend answers without a row.
    virtual QCoro::Task<Collaborator> inviteCollaborator(std::string collectionId, std::string email,
                                                         CollaboratorRole role) const;
    virtual QCoro::Task<> removeCollaborator(std::string collectionId, std::string userId) const;
    // A one-time invite token valid for `ttlDays` days.
    virtual QCoro::Task<std::string> createInviteLink(std::string collectionId, CollaboratorRole role,
                                                      int ttlDays = 7) const;
    // What the token grants, or none for an unknown token.
    virtual QCoro::Task<std::optional<InviteInfo>> getInviteInfo(std::string token) const;
    // The id of the collection joined.
    virtual QCoro::Task<std::string> acceptInvite(std::string token) const;
    virtual QCoro::Task<> leaveCollaboration(std::string collectionId) const;
    // The collections shared with the signed-in user, in the backend's order.
    virtual QCoro::Task<std::vector<CollectionMembership>> fetchSharedWithMe() const;
    // Asks the backend to mail the invite link; any non-success answer throws.
    virtual QCoro::Task<> sendInviteEmail(std::string collectionName, std::string email,
                                          std::string inviteUrl) const;

private:
    BackendClient &m_backend;
};

} // namespace tavrin
