/*
 * Maps each sharing operation to one backend procedure call, or for the invitation mail to one
 * function call, with p_-prefixed JSON arguments. Each call awaits the answer, checks its shape
 * through rowsOf() or textOf(), and converts rows with the model parsers. A malformed answer
 * throws std::runtime_error naming the procedure. Arguments are taken by value, so they live in
 * the coroutine frame across each co_await.
 */
#include "data/sharing/sharing_repository.h"

#include "platform/backend/backend_client.h"
#include "platform/backend/functions_client.h"

#include <stdexcept>

namespace tavrin {

namespace {

using Json = nlohmann::ordered_json;

// Only the type is checked: an empty array passes, so each caller decides what no rows means.
const Json &rowsOf(const Json &answer, const char *procedure) {
    if (!answer.is_array()) {
        throw std::runtime_error(std::string(procedure) + " did not answer with a list");
    }
    return answer;
}

std::string textOf(const Json &answer, const char *procedure) {
    // A scalar procedure answers with the value itself; some proxies wrap it in a one-element list.
    const Json &value = answer.is_array() && answer.size() == 1 ? answer.front() : answer;
    // An empty string is rejected as well, so callers never receive an empty id or token.
    if (!value.is_string() || value.get_ref<const std::string &>().empty()) {
        throw std::runtime_error(std::string(procedure) + " did not answer with a text");
    }
    return value.get<std::string>();
}

} // namespace

SharingRepository::SharingRepository(BackendClient &backend)
    : m_backend(backend) {}

QCoro::Task<std::vector<Collaborator>> SharingRepository::listCollaborators(std::string collectionId) const {
    const RestBuilder request =
        m_backend.rpc(QStringLiteral("list_collaborators"), Json{{"p_collection_id", collectionId}});
    // The answer is kept in a local variable, so the reference that rowsOf returns stays valid
    // during the loop.
    const Json answer = co_await request.execute();
    std::vector<Collaborator> collaborators;
    for (const Json &row : rowsOf(answer, "list_collaborators")) {
        collaborators.push_back(collaboratorFromJson(row));
    }
    co_return collaborators;
}

QCoro::Task<Collaborator> SharingRepository::inviteCollaborator(std::string collectionId, std::string email,
                                                                CollaboratorRole role) const {
    const RestBuilder request = m_backend.rpc(
        QStringLiteral("invite_collaborator"),
        Json{{"p_collection_id", collectionId}, {"p_email", email}, {"p_role", std::string(toName(role))}});
    const Json answer = co_await request.execute();
    const Json &rows = rowsOf(answer, "invite_collaborator");
    // Any rows after the first are ignored; an empty list throws, because the caller expects a
    // membership.
    if (rows.empty()) {
        throw std::runtime_error("Invite succeeded but server returned no row");
    }
    co_return collaboratorFromJson(rows.front());
}

QCoro::Task<> SharingRepository::removeCollaborator(std::string collectionId, std::string userId) const {
    const RestBuilder request = m_backend.rpc(QStringLiteral("remove_collaborator"),
                                              Json{{"p_collection_id", collectionId}, {"p_user_id", userId}});
    // The answer is discarded; only a thrown failure reaches the caller.
    co_await request.execute();
}

QCoro::Task<std::string> SharingRepository::createInviteLink(std::string collectionId, CollaboratorRole role,
                                                             int ttlDays) const {
    const RestBuilder request =
        m_backend.rpc(QStringLiteral("create_invite_link"), Json{{"p_collection_id", collectionId},
                                                                 {"p_role", std::string(toName(role))},
                                                                 {"p_ttl_days", ttlDays}});
    const Json answer = co_await request.execute();
    co_return textOf(answer, "create_invite_link");
}

QCoro::Task<std::optional<InviteInfo>> SharingRepository::getInviteInfo(std::string token) const {
    const RestBuilder request = m_backend.rpc(QStringLiteral("get_invite_info"), Json{{"p_token", token}});
    const Json answer = co_await request.execute();
    const Json &rows = rowsOf(answer, "get_invite_info");
    // An empty list means the token is unknown, which is not an error here.
    if (rows.empty()) {
        co_return std::nullopt;
    }
    co_return inviteInfoFromJson(rows.front());
}

QCoro::Task<std::string> SharingRepository::acceptInvite(std::string token) const {
    const RestBuilder request = m_backend.rpc(QStringLiteral("accept_invite"), Json{{"p_token", token}});
    const Json answer = co_await request.execute();
    co_return textOf(answer, "accept_invite");
}

QCoro::Task<> SharingRepository::leaveCollaboration(std::string collectionId) const {
    const RestBuilder request =
        m_backend.rpc(QStringLiteral("leave_collaboration"), Json{{"p_collection_id", collectionId}});
    co_await request.execute();
}

QCoro::Task<std::vector<CollectionMembership>> SharingRepository::fetchSharedWithMe() const {
    const RestBuilder request = m_backend.rpc(QStringLiteral("get_shared_with_me"));
    const Json answer = co_await request.execute();
    std::vector<CollectionMembership> memberships;
    for (const Json &row : rowsOf(answer, "get_shared_with_me")) {
        memberships.push_back(collectionMembershipFromJson(row));
    }
    co_return memberships;
}

QCoro::Task<> SharingRepository::sendInviteEmail(std::string collectionName, std::string email,
                                                 std::string inviteUrl) const {
    const Json body{{"email", email}, {"collectionName", collectionName}, {"inviteUrl", inviteUrl}};
    // The function's answer is not read; the call only has to complete without throwing.
    co_await m_backend.functions().invoke(QStringLiteral("send-invite"), body);
}

} // namespace tavrin
