/*
 * Wires up the sharing providers. A CollaboratorChangeStream opens a realtime channel on
 * collection_collaborators only while it has watchers and a user is signed in, and emits changed()
 * for each row change. SharedWithMeProvider and CollaboratorsProvider refetch whenever their
 * stream signals. CanEditCardProvider keeps a lazily rebuilt index of own collections and shared
 * roles, and forwards changes from the user, the collection list and the shared list.
 * SharingProviders owns all of these, builds the per-collection streams and member lists through
 * families keyed by collection id, and also invalidates the collection list on each membership
 * signal.
 */
#include "data/sharing/sharing_providers.h"

#include "data/auth/auth_state_provider.h"
#include "data/auth/user_scoped_providers.h"
#include "data/collections/collection_list_notifier.h"
#include "data/sharing/sharing_rules.h"
#include "platform/backend/backend_client.h"
#include "platform/backend/realtime_channel.h"
#include "platform/backend/realtime_client.h"
#include "platform/state/provider_scope.h"

namespace tavrin {

CollaboratorChangeStream::CollaboratorChangeStream(BackendClient &backend, CurrentUserProvider &user,
                                                   ChannelFor channelFor, QObject *parent)
    : ProviderBase(Lifetime::AutoDispose, parent)
    , m_backend(backend)
    , m_user(user)
    , m_channelFor(std::move(channelFor)) {
    // The first watcher opens the channel and the last one closes it, because follow() checks
    // watchers() each time.
    connect(this, &ProviderBase::watchersChanged, this, &CollaboratorChangeStream::follow);
    // Signing out closes the channel, another user gets a channel of their own.
    connect(&m_user, &ProviderBase::changed, this, &CollaboratorChangeStream::follow);
}

CollaboratorChangeStream::~CollaboratorChangeStream() {
    // The channel is removed from the realtime client so that nothing stays subscribed for a
    // stream that is gone.
    close();
}

QString CollaboratorChangeStream::channelName() const {
    // The first characters of the topic are dropped, as many as the prefix has. For example, the
    // topic "realtime:collab_me_u1" gives the name "collab_me_u1".
    return m_channel ? m_channel->topic().mid(QStringLiteral("realtime:").size()) : QString();
}

void CollaboratorChangeStream::invalidate() {
    // Closing first clears m_channelUser, so follow() reopens the channel even when the same user
    // is still signed in.
    close();
    follow();
}

void CollaboratorChangeStream::dispose() {
    close();
}

void CollaboratorChangeStream::follow() {
    const QString userId = m_user.userId();
    // If there are no watchers or nobody is signed in, the stream has no channel at all.
    if (watchers() == 0 || userId.isEmpty()) {
        close();
        return;
    }
    // Repeated watcher changes for the same user keep the existing subscription instead of
    // rejoining.
    if (m_channel && m_channelUser == userId) {
        return;
    }
    close();
    open(userId);
}

void CollaboratorChangeStream::open(const QString &userId) {
    const Channel spec = m_channelFor(userId);
    RealtimeChannel *channel = m_backend.realtime().channel(spec.name);
    realtime::ChangeBinding binding;
    binding.event = QStringLiteral("*");
    binding.schema = QStringLiteral("public");
    binding.table = QStringLiteral("collection_collaborators");
    binding.filter = spec.filter;
    // The realtime callbacks may run after this stream is destroyed. The QPointer turns them into
    // no-ops in that case.
    const QPointer<CollaboratorChangeStream> self(this);
    channel->onPostgresChanges(binding, [self](const realtime::PostgresChange &) {
        if (self) {
            // The time is stored before changed() is emitted, so listeners already see the new
            // lastChange().
            self->m_lastChange = QDateTime::currentDateTime();
            emit self->changed();
        }
    });
    channel->subscribe([self](RealtimeChannel::Status status, const QString &) {
        if (self) {
            // Any status other than these two, such as a closed or failed join, sets m_subscribed
            // back to false.
            self->m_subscribed = status == RealtimeChannel::Status::Subscribed ||
                                 status == RealtimeChannel::Status::ChangesLive;
        }
    });
    m_channel = channel;
    m_channelUser = userId;
}

void CollaboratorChangeStream::close() {
    if (RealtimeChannel *channel = m_channel.data()) {
        // The pointer is cleared before removal, so isSubscribed() and channelName() already
        // report no channel while the removal runs.
        m_channel.clear();
        m_backend.realtime().removeChannel(channel);
    }
    m_channelUser.clear();
    m_subscribed = false;
}

// The user is captured as a QPointer, so a deleted user provider leads to an empty list instead of
// a dangling access.
SharedWithMeProvider::SharedWithMeProvider(const SharingRepository &repository, CurrentUserProvider &user,
                                           CollaboratorChangeStream &membershipChanges, QObject *parent)
    : StreamFollowingProvider<std::vector<CollectionMembership>>(
          [&repository,
           user = QPointer<CurrentUserProvider>(&user)]() -> QCoro::Task<std::vector<CollectionMembership>> {
              // Nobody signed in has nothing shared with them; the backend would refuse anyway.
              if (!user || !user->signedIn()) {
                  // Compute must return a task, so an immediately invoked coroutine lambda yields
                  // a task that finishes with an empty list without any request.
                  return []() -> QCoro::Task<std::vector<CollectionMembership>> { co_return {}; }();
              }
              return repository.fetchSharedWithMe();
          },
          [stream = QPointer<CollaboratorChangeStream>(&membershipChanges)] { return stream.data(); },
          parent) {}

// Performs a linear search over the loaded list; the first membership with a matching id decides
// the role.
std::optional<CollaboratorRole> SharedWithMeProvider::roleOf(const std::string &collectionId) const {
    const AsyncValue<std::vector<CollectionMembership>> &value = peek();
    if (value.hasError() || !value.hasValue()) {
        return std::nullopt;
    }
    for (const CollectionMembership &membership : value.value()) {
        if (membership.collectionId == collectionId) {
            return membership.role;
        }
    }
    return std::nullopt;
}

// The id is copied into the lambda as a std::string, so every refetch lists the same collection.
CollaboratorsProvider::CollaboratorsProvider(const SharingRepository &repository, QString collectionId,
                                             StreamFor streamFor, QObject *parent)
    : StreamFollowingProvider<std::vector<Collaborator>>(
          [&repository, id = collectionId.toStdString()] { return repository.listCollaborators(id); },
          std::move(streamFor), parent) {}

CanEditCardProvider::CanEditCardProvider(CurrentUserProvider &user, CollectionListNotifier &collections,
                                         SharedWithMeProvider &sharedWithMe, QObject *parent)
    : ProviderBase(Lifetime::KeepAlive, parent)
    , m_user(user)
    , m_collections(collections)
    , m_sharedWithMe(&sharedWithMe) {
    for (ProviderBase *source :
         std::initializer_list<ProviderBase *>{&m_user, &m_collections, &sharedWithMe}) {
        // Stale before anyone hears of the change and asks again.
        connect(source, &ProviderBase::changed, this, [this] { m_indexStale = true; });
        connect(source, &ProviderBase::changed, this, &ProviderBase::changed);
    }
    // The shared list stays watched for this provider's whole life, and the destructor releases
    // it.
    sharedWithMe.acquire();
}

CanEditCardProvider::~CanEditCardProvider() {
    // The QPointer skips the release when the shared provider was deleted first.
    if (m_sharedWithMe) {
        m_sharedWithMe->release();
    }
}

const CanEditCardProvider::Index &CanEditCardProvider::index() const {
    if (!m_indexStale) {
        return m_index;
    }
    if (m_sharedWithMe && !m_sharedWithMe->isStarted()) {
        // The first question starts the read; the answer follows through changed(). Its
        // listeners may ask again from inside this call: they build the index themselves.
        m_sharedWithMe->value();
    }
    m_indexStale = false;
    Index built;
    const std::string owner = m_user.userId().toStdString();
    const CollectionListNotifier::Value &list = m_collections.peek();
    // A collection counts as own only while the list is loaded without error. While it is loading
    // or has failed, the own set stays empty.
    if (const std::vector<Collection> *collections =
            !list.isLoading() && !list.hasError() ? list.valueOrNull() : nullptr) {
        for (const Collection &collection : *collections) {
            if (collection.userId == owner) {
                built.own.insert(collection.id);
            }
        }
    }
    if (m_sharedWithMe) {
        const AsyncValue<std::vector<CollectionMembership>> &memberships = m_sharedWithMe->peek();
        if (!memberships.hasError() && memberships.hasValue()) {
            // The first membership of a collection counts, as roleOf() answers.
            for (const CollectionMembership &membership : memberships.value()) {
                // emplace never overwrites an existing key. For example, rows for "c1" as viewer
                // and then as editor leave "c1" mapped to viewer.
                built.roles.emplace(membership.collectionId, membership.role);
            }
        }
    }
    m_index = std::move(built);
    return m_index;
}

std::optional<CollaboratorRole> CanEditCardProvider::roleIn(const std::string &collectionId) const {
    // Without the shared provider no role is known, and the index is not built.
    if (!m_sharedWithMe) {
        return std::nullopt;
    }
    const Index &rights = index();
    const auto role = rights.roles.find(collectionId);
    return role == rights.roles.end() ? std::nullopt : std::optional<CollaboratorRole>(role->second);
}

bool CanEditCardProvider::canEditCardIn(const std::optional<std::string> &collectionId,
                                        const std::string &cardOwnerId) const {
    if (!collectionId) {
        // A card without a collection is editable even when nobody is signed in.
        return true;
    }
    // Ownership comes from the index set in constant time, instead of scanning the collection list
    // for every card.
    return canEditCardRule(collectionId, cardOwnerId, m_user.userId(), index().own.contains(*collectionId),
                           roleIn(*collectionId));
}

std::vector<Collection> CanEditCardProvider::writableAmong(const std::vector<Collection> &collections) const {
    // Each role lookup goes through the cached index, so the list is checked in one pass.
    return writableCollections(collections, m_user.userId(),
                               [this](const std::string &collectionId) { return roleIn(collectionId); });
}

namespace {

CollaboratorChangeStream::ChannelFor membershipChannel() {
    // For the user "u1" this gives the channel "collab_me_u1" with the filter "user_id=eq.u1".
    return [](const QString &userId) {
        return CollaboratorChangeStream::Channel{QStringLiteral("collab_me_") + userId,
                                                 QStringLiteral("user_id=eq.") + userId};
    };
}

CollaboratorChangeStream::ChannelFor collaboratorChannel(const QString &collectionId) {
    // The user id is ignored: for the collection "c7" every user gets "collab_owner_c7" with the
    // filter "collection_id=eq.c7".
    return [collectionId](const QString &) {
        return CollaboratorChangeStream::Channel{QStringLiteral("collab_owner_") + collectionId,
                                                 QStringLiteral("collection_id=eq.") + collectionId};
    };
}

} // namespace

SharingProviders::SharingProviders(BackendClient &backend, CurrentUserProvider &user,
                                   CollectionListNotifier &collections, QObject *parent)
    : SharingProviders(backend, user, collections, std::make_unique<SharingRepository>(backend), parent) {}

// The member initialisers depend on each other in declaration order: the repository, then the
// membership stream, then the shared list that follows it, then the edit rights that acquire the
// shared list.
SharingProviders::SharingProviders(BackendClient &backend, CurrentUserProvider &user,
                                   CollectionListNotifier &collections,
                                   std::unique_ptr<SharingRepository> repository, QObject *parent)
    : QObject(parent)
    , m_repository(std::move(repository))
    , m_membershipChanges(new CollaboratorChangeStream(backend, user, membershipChannel(), this))
    , m_sharedWithMe(new SharedWithMeProvider(*m_repository, user, *m_membershipChanges, this))
    , m_canEditCard(new CanEditCardProvider(user, collections, *m_sharedWithMe, this))
    , m_collaboratorChanges(this,
                            [&backend, &user](const QString &id, QObject *owner) {
                                return new CollaboratorChangeStream(backend, user, collaboratorChannel(id),
                                                                    owner);
                            })
    , m_collaborators(this, [this](const QString &id, QObject *owner) {
        // The stream is looked up through the family only when the provider starts following it,
        // so calling m_collaboratorChanges(id) creates it or returns the existing one.
        return new CollaboratorsProvider(
            *m_repository, id, [this, id] { return &m_collaboratorChanges(id); }, owner);
    }) {
    // A membership that came or went changes which collections the user sees.
    connect(m_membershipChanges, &ProviderBase::changed, &collections, &CollectionListNotifier::invalidate);
}

SharingProviders::~SharingProviders() {
    // Edit rights go first because their destructor releases the shared list. The collaborator
    // lists release their streams, so they go before the streams. The shared list follows the
    // membership stream, so it goes before that stream.
    delete m_canEditCard;
    m_collaborators.clear();
    m_collaboratorChanges.clear();
    delete m_sharedWithMe;
    delete m_membershipChanges;
}

void SharingProviders::provideTo(ProviderScope &scope) {
    // Registers the owner and the three single providers; the per-collection families are reached
    // through this object.
    scope.provide(this);
    scope.provide(m_membershipChanges);
    scope.provide(m_sharedWithMe);
    scope.provide(m_canEditCard);
}

void SharingProviders::addUserScoped(UserScopedProviders &providers) {
    providers.add(QStringLiteral("sharedWithMeProvider"), m_sharedWithMe);
    const QPointer<SharingProviders> self(this);
    // The collaborator lists are a family, not a single provider, so a callback invalidates all of
    // them. The QPointer makes the callback a no-op after this object is gone.
    providers.add(QStringLiteral("collaboratorsProvider"), [self] {
        if (self) {
            self->m_collaborators.invalidateAll();
        }
    });
}

} // namespace tavrin
