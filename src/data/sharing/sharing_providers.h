#pragma once

// The providers of sharing:
// - myMembershipChangesProvider and collaboratorChangesProvider (per collection): realtime
//   channels on `collection_collaborators` that signal every change of the user's memberships, or
//   of one collection's members. A channel is open only while its provider is watched and a user
//   is signed in.
// - sharedWithMeProvider: the collections shared with the user, refetched on every membership
//   signal; the user's role in a collection comes from it.
// - collaboratorsProvider (per collection): a collection's members, refetched on every signal of
//   that collection's channel.
// - canEditCardProvider: whether the user may change a card.

#include "data/sharing/sharing_repository.h"
#include "models/card.h"
#include "models/collection.h"
#include "platform/backend/realtime_channel.h"
#include "platform/state/family.h"
#include "platform/state/future_provider.h"

#include <QDateTime>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace tavrin {

class BackendClient;
class CollectionListNotifier;
class CurrentUserProvider;
class ProviderScope;
class UserScopedProviders;

// A stream of change signals: changed() on every insert, update or delete that the channel's row
// filter lets through. The value is the time of the last signal; only its arrival counts.
class CollaboratorChangeStream : public ProviderBase {
    Q_OBJECT

public:
    struct Channel {
        QString name;   // "collab_me_<user id>"
        QString filter; // "user_id=eq.<user id>"
    };
    // The channel for the signed-in user (never called with an empty id).
    using ChannelFor = std::function<Channel(const QString &userId)>;

    CollaboratorChangeStream(BackendClient &backend, CurrentUserProvider &user, ChannelFor channelFor,
                             QObject *parent = nullptr);
    ~CollaboratorChangeStream() override;

    std::optional<QDateTime> lastChange() const { return m_lastChange; }
    // The open channel's name, or empty when none is open.
    QString channelName() const;
    // The open channel's join was accepted (changes reach it from now on).
    bool isSubscribed() const noexcept { return m_channel && m_subscribed; }

    // A new channel (for the user signed in now) when watched.
    void invalidate() override;

protected:
    void dispose() override;

private:
    void follow();
    void open(const QString &userId);
    void close();

    BackendClient &m_backend;
    CurrentUserProvider &m_user;
    ChannelFor m_channelFor;
    QPointer<RealtimeChannel> m_channel;
    QString m_channelUser;
    bool m_subscribed = false;
    std::optional<QDateTime> m_lastChange;
};

// A future provider that watches a change stream while it is watched itself, and refetches on
// every signal of it.
template <typename T> class StreamFollowingProvider : public FutureProvider<T> {
public:
    using StreamFor = std::function<CollaboratorChangeStream *()>;

    StreamFollowingProvider(typename FutureProvider<T>::Compute compute, StreamFor streamFor, QObject *parent)
        : FutureProvider<T>(std::move(compute), ProviderBase::Lifetime::AutoDispose, parent)
        , m_streamFor(std::move(streamFor)) {
        QObject::connect(this, &ProviderBase::watchersChanged, this, [this] { followStream(); });
    }

    ~StreamFollowingProvider() override { dropStream(); }

private:
    void followStream() {
        if (this->watchers() > 0 && !m_stream) {
            m_stream = m_streamFor();
            if (m_stream) {
                m_stream->acquire();
                m_connection =
                    QObject::connect(m_stream, &ProviderBase::changed, this, [this] { this->invalidate(); });
            }
        } else if (this->watchers() == 0) {
            dropStream();
        }
    }

    void dropStream() {
        QObject::disconnect(m_connection);
        if (QPointer<CollaboratorChangeStream> stream = std::exchange(m_stream, nullptr)) {
            stream->release();
        }
    }

    StreamFor m_streamFor;
    QPointer<CollaboratorChangeStream> m_stream;
    QMetaObject::Connection m_connection;
};

class SharedWithMeProvider : public StreamFollowingProvider<std::vector<CollectionMembership>> {
public:
    SharedWithMeProvider(const SharingRepository &repository, CurrentUserProvider &user,
                         CollaboratorChangeStream &membershipChanges, QObject *parent = nullptr);

    // The user's role in the collection; none when it is not shared with the user, and while the
    // list has never loaded or its last fetch failed.
    std::optional<CollaboratorRole> roleOf(const std::string &collectionId) const;
};

class CollaboratorsProvider : public StreamFollowingProvider<std::vector<Collaborator>> {
public:
    CollaboratorsProvider(const SharingRepository &repository, QString collectionId, StreamFor streamFor,
                          QObject *parent = nullptr);
};

// canEditCardProvider: the rule of canEditCardRule() over the collection list, the shared
// collections and the signed-in user; changed() whenever an answer may have changed. It watches
// the shared collections for as long as it lives, so a role arrives without anyone asking first.
class CanEditCardProvider : public ProviderBase {
    Q_OBJECT

public:
    CanEditCardProvider(CurrentUserProvider &user, CollectionListNotifier &collections,
                        SharedWithMeProvider &sharedWithMe, QObject *parent = nullptr);
    ~CanEditCardProvider() override;

    bool canEditCard(const Card &card) const { return canEditCardIn(card.collectionId, card.userId); }
    // For a card of this collection (none: a card without collection) made by `cardOwnerId`
    // (empty: someone else, or not known).
    bool canEditCardIn(const std::optional<std::string> &collectionId,
                       const std::string &cardOwnerId = {}) const;
    // The collections of `collections` the user may put cards into (writableCollections()). A
    // collection shared with the user appears once their roles have loaded; changed() follows.
    std::vector<Collection> writableAmong(const std::vector<Collection> &collections) const;

    void invalidate() override { emit changed(); }

protected:
    void dispose() override {}

private:
    // The user's own collections and roles, indexed by collection id: the list asks for every
    // loaded card at once, so an answer must not search the collection or membership lists.
    struct Index {
        std::unordered_set<std::string> own;
        std::unordered_map<std::string, CollaboratorRole> roles;
    };
    // The index, built again after any source changed.
    const Index &index() const;
    std::optional<CollaboratorRole> roleIn(const std::string &collectionId) const;

    CurrentUserProvider &m_user;
    CollectionListNotifier &m_collections;
    QPointer<SharedWithMeProvider> m_sharedWithMe;
    mutable Index m_index;
    mutable bool m_indexStale = true;
};

// Owns the sharing repository and providers; made once by the application scope.
class SharingProviders : public QObject {
    Q_OBJECT

public:
    SharingProviders(BackendClient &backend, CurrentUserProvider &user, CollectionListNotifier &collections,
                     QObject *parent = nullptr);
    // For tests: another repository (a failing one), owned from here on.
    SharingProviders(BackendClient &backend, CurrentUserProvider &user, CollectionListNotifier &collections,
                     std::unique_ptr<SharingRepository> repository, QObject *parent = nullptr);
    ~SharingProviders() override;

    void provideTo(ProviderScope &scope);
    void addUserScoped(UserScopedProviders &providers);

    const SharingRepository &repository() const noexcept { return *m_repository; }
    CollaboratorChangeStream &myMembershipChanges() const noexcept { return *m_membershipChanges; }
    SharedWithMeProvider &sharedWithMe() const noexcept { return *m_sharedWithMe; }
    CanEditCardProvider &canEditCard() const noexcept { return *m_canEditCard; }
    CollaboratorChangeStream &collaboratorChanges(const QString &collectionId) {
        return m_collaboratorChanges(collectionId);
    }
    CollaboratorsProvider &collaborators(const QString &collectionId) {
        return m_collaborators(collectionId);
    }
    // The collection's collaborators provider while someone watches it, else none.
    CollaboratorsProvider *findCollaborators(const QString &collectionId) const {
        return m_collaborators.find(collectionId);
    }
    // The streams of the collections watched now (for tests of their lifetime).
    CollaboratorChangeStream *findCollaboratorChanges(const QString &collectionId) const {
        return m_collaboratorChanges.find(collectionId);
    }

private:
    std::unique_ptr<SharingRepository> m_repository;
    CollaboratorChangeStream *m_membershipChanges;
    SharedWithMeProvider *m_sharedWithMe;
    CanEditCardProvider *m_canEditCard;
    Family<QString, CollaboratorChangeStream> m_collaboratorChanges;
    Family<QString, CollaboratorsProvider> m_collaborators;
};

} // namespace tavrin
