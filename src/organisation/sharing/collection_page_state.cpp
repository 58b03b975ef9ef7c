/*
 * Keeps the collection page's title, colour, public flag and rights in step with the collection
 * list, the shared-with-me list and the signed-in user. A change from any of these three, or a new
 * collection id, runs recompute, which re-reads the collection and the user's role, derives the
 * rights and emits changed. Both lists are held for as long as the page lives. Leaving a
 * collaboration is async: the leaving flag is set for its duration, and a success invalidates the
 * shared list, reloads the collections and emits left.
 */
#include "organisation/sharing/collection_page_state.h"

#include "common/describe_error.h"
#include "common/qml/snack_bar_controller.h"
#include "data/auth/auth_state_provider.h"
#include "data/cards/card_providers.h"
#include "data/collections/collection_list_notifier.h"
#include "data/sharing/sharing_providers.h"
#include "data/sharing/sharing_rules.h"
#include "organisation/core/collection_edit_form.h"
#include "platform/state/provider_scope.h"

namespace tavrin {

namespace {

CollectionPageState::Sources scopeSources() {
    CollectionPageState::Sources sources;
    if (ProviderScope *scope = ProviderScope::current()) {
        sources.collections = scope->get<CollectionListNotifier>();
        sources.sharedWithMe = scope->get<SharedWithMeProvider>();
        sources.user = scope->get<CurrentUserProvider>();
        // Only the repository of SharingProviders is kept; it stays null when there is no sharing
        // source.
        if (SharingProviders *sharing = scope->get<SharingProviders>()) {
            sources.sharing = &sharing->repository();
        }
        sources.viewMode = scope->get<CollectionViewModeProvider>();
        sources.snackBars = scope->get<SnackBarController>();
    }
    return sources;
}

} // namespace

CollectionPageState::CollectionPageState(QObject *parent)
    : CollectionPageState(scopeSources(), parent) {}

CollectionPageState::CollectionPageState(Sources sources, QObject *parent)
    : QObject(parent)
    , m_sources(sources) {
    for (ProviderBase *source : std::initializer_list<ProviderBase *>{
             m_sources.collections, m_sources.sharedWithMe, m_sources.user}) {
        // A missing source connects nothing; recompute then treats its part as absent.
        if (source) {
            connect(source, &ProviderBase::changed, this, &CollectionPageState::recompute);
        }
    }
    // Watching the shared collections keeps the membership signals coming while the page is open.
    if (m_sources.collections) {
        // Acquiring and then reading the value starts a fetch when none has begun; each acquire is
        // released in the destructor.
        m_sources.collections->acquire();
        m_sources.collections->value();
    }
    if (m_sources.sharedWithMe) {
        m_sources.sharedWithMe->acquire();
        m_sources.sharedWithMe->value();
    }
    if (m_sources.viewMode) {
        connect(m_sources.viewMode, &ProviderBase::changed, this, &CollectionPageState::viewModeChanged);
    }
    recompute();
}

CollectionPageState::~CollectionPageState() {
    // Released in the reverse order of acquisition.
    if (m_sources.sharedWithMe) {
        m_sources.sharedWithMe->release();
    }
    if (m_sources.collections) {
        m_sources.collections->release();
    }
}

void CollectionPageState::setCollectionId(const QString &id) {
    if (id != m_collectionId) {
        m_collectionId = id;
        recompute();
    }
}

namespace {

// An answer the page may show: a list that reloads or failed to reload has none.
template <typename Value> bool answered(const Value &value) {
    return value.hasValue() && !value.isLoading() && !value.hasError();
}

} // namespace

void CollectionPageState::recompute() {
    const QString userId = m_sources.user ? m_sources.user->userId() : QString();
    // True only when neither the collection id nor the signed-in user changed since the last
    // recompute.
    const bool sameShown = m_shownCollectionId == m_collectionId && m_shownUserId == userId;
    m_shownCollectionId = m_collectionId;
    m_shownUserId = userId;
    // A membership that comes or goes (in any collection) reloads both lists: until their answer
    // the page keeps what it shows instead of blanking to "Коллекция" without its buttons.
    if (!sameShown || !m_sources.collections || answered(m_sources.collections->peek())) {
        m_collection = m_sources.collections && !m_collectionId.isEmpty()
                           ? m_sources.collections->find(m_collectionId.toStdString())
                           : std::nullopt;
    }
    if (!sameShown || !m_sources.sharedWithMe || answered(m_sources.sharedWithMe->peek())) {
        // The role follows the same rule against the shared-with-me list; without that source the
        // role is none.
        m_role = m_sources.sharedWithMe ? m_sources.sharedWithMe->roleOf(m_collectionId.toStdString())
                                        : std::nullopt;
    }
    // The rights are derived afresh on every run from whatever collection and role are now kept.
    m_rights = collectionPageRights(m_collection, userId, m_role);
    emit changed();
}

QString CollectionPageState::title() const {
    return m_collection ? QString::fromStdString(m_collection->name) : QStringLiteral("Коллекция");
}

QString CollectionPageState::colorText() const {
    return m_collection ? displayColorText(QString::fromStdString(m_collection->color)) : QString();
}

bool CollectionPageState::isPublic() const {
    return m_collection && publicLinkOn(*m_collection);
}

QString CollectionPageState::emptyName() const {
    return m_collection ? QString::fromStdString(m_collection->name) : QStringLiteral("этой коллекции");
}

QString CollectionPageState::leaveQuestion() const {
    return QStringLiteral("Перестать быть участником \"%1\"? Закладки останутся у владельца.").arg(title());
}

int CollectionPageState::viewMode() const {
    // Without a view-mode provider the mode reads as 0.
    return m_sources.viewMode ? static_cast<int>(m_sources.viewMode->value()) : 0;
}

void CollectionPageState::setViewMode(int mode) {
    // A mode outside kAllViewModes is ignored.
    if (m_sources.viewMode && mode >= 0 && mode < static_cast<int>(kAllViewModes.size())) {
        m_sources.viewMode->set(kAllViewModes[static_cast<std::size_t>(mode)]);
    }
}

void CollectionPageState::deleteCollection() {
    // Only a user with manage rights deletes; for anyone else the call does nothing.
    if (m_sources.collections && m_rights.manage) {
        m_sources.collections->deleteCollection(m_collectionId.toStdString());
    }
}

void CollectionPageState::leave() {
    leaveAsync();
}

QCoro::Task<bool> CollectionPageState::leaveAsync() {
    // m_leaving blocks a second leave while one is running.
    if (m_leaving || !m_sources.sharing) {
        co_return false;
    }
    m_leaving = true;
    emit leavingChanged();
    QPointer<CollectionPageState> self(this);
    // The sources are copied before the await, and the lists and snack bar are held as QPointers
    // so each is used afterwards only if it still exists.
    const Sources sources = m_sources;
    QPointer<SharedWithMeProvider> sharedWithMe = m_sources.sharedWithMe;
    QPointer<CollectionListNotifier> collections = m_sources.collections;
    QPointer<SnackBarController> snackBars = m_sources.snackBars;
    std::exception_ptr failure;
    try {
        co_await sources.sharing->leaveCollaboration(m_collectionId.toStdString());
    } catch (...) {
        failure = std::current_exception();
    }
    // The lists are refreshed on success even if the page has gone, so other views see the
    // membership end.
    if (!failure) {
        if (sharedWithMe) {
            sharedWithMe->invalidate();
        }
        if (collections) {
            collections->loadCollections();
        }
    }
    if (!self) {
        // The page was destroyed during the await: only the outcome is returned, no member is
        // touched.
        co_return !failure;
    }
    m_leaving = false;
    emit leavingChanged();
    if (failure) {
        if (snackBars) {
            snackBars->show(describeError(failure, QStringLiteral("Не удалось.")));
        }
        co_return false;
    }
    // left comes only after a success, once leaving is already cleared.
    emit left();
    co_return true;
}

} // namespace tavrin
