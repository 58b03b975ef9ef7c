/*
 * Keeps the collection panel's two row models in step with the providers it watches. Each watched
 * provider's change marks which cache is stale and calls rebuild. rebuild recomputes the tree
 * index only after list, user or rights changes, and the counts map only after count changes. It
 * always refreshes both row models with the current expansion and selection. QML gets the instance
 * from the current provider scope; the invokable actions write to the providers, and their changes
 * return through rebuild.
 */
#include "organisation/core/collection_panel_state.h"

#include "common/qml/snack_bar_controller.h"
#include "data/auth/auth_state_provider.h"
#include "data/cards/card_list_notifier.h"
#include "data/cards/card_providers.h"
#include "data/collections/collection_list_notifier.h"
#include "data/sharing/sharing_providers.h"
#include "data/sharing/sharing_rules.h"
#include "platform/state/provider_scope.h"

#include <QJSEngine>
#include <algorithm>

namespace tavrin {

CollectionPanelState::CollectionPanelState(Sources sources, QObject *parent)
    : QObject(parent)
    , m_sources(sources) {
    // The list, the user and their rights change the prepared tree; a selection, an expansion or
    // new counts only read it again.
    for (ProviderBase *source :
         std::initializer_list<ProviderBase *>{&m_sources.collections, &m_sources.user, m_sources.canEdit}) {
        // canEdit is an optional pointer and is skipped when null.
        if (source) {
            connect(source, &ProviderBase::changed, this, [this] {
                m_indexStale = true;
                rebuild();
            });
        }
    }
    connect(&m_sources.counts, &ProviderBase::changed, this, [this] {
        m_countsStale = true;
        rebuild();
    });
    for (ProviderBase *source :
         std::initializer_list<ProviderBase *>{&m_sources.expanded, &m_sources.selected}) {
        connect(source, &ProviderBase::changed, this, &CollectionPanelState::rebuild);
    }
    // Connected after rebuild, so the rows already reflect the new selection when QML hears
    // selectionChanged.
    connect(&m_sources.selected, &ProviderBase::changed, this, &CollectionPanelState::selectionChanged);
    // Watched for the whole run: an invalidation (another user) reads the list again at once.
    m_sources.collections.acquire();
    // The value is read only for its effect on the provider; rebuild itself uses peek.
    m_sources.collections.value();
    // Both stale flags start true, so this first call builds the index and the counts.
    rebuild();
}

CollectionPanelState *CollectionPanelState::create(QQmlEngine *, QJSEngine *) {
    auto *instance =
        ProviderScope::current() ? ProviderScope::current()->get<CollectionPanelState>() : nullptr;
    // The provider scope must exist and hold the panel before QML first uses the singleton.
    Q_ASSERT_X(instance, "CollectionPanel", "the application scope provides the panel before QML loads");
    // C++ ownership stops the JS engine from deleting the object during garbage collection.
    QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
    return instance;
}

QString CollectionPanelState::selectedId() const {
    // No selection reads as empty text.
    return m_sources.selected.value().value_or(QString());
}

void CollectionPanelState::rebuild() {
    const CollectionListNotifier::Value &value = m_sources.collections.peek();
    // Loading takes precedence over an error.
    const Status status = value.isLoading() ? Loading : value.hasError() ? Error : Ready;
    if (m_indexStale) {
        const std::vector<Collection> none;
        // While loading or after an error, the index is built from an empty list, so there are no
        // rows and hasOwn becomes false.
        const std::vector<Collection> &list = status == Ready && value.hasValue() ? value.value() : none;
        // Rights are computed from the same list, so the drop flags match the rows.
        const std::vector<Collection> writable = writableAmong(list);
        m_index = CollectionTreeIndex(list, m_sources.user.userId(), &writable);
        m_indexStale = false;
    }
    if (m_countsStale) {
        m_counts.clear();
        if (const AsyncValue<SectionCounts> &sectionCounts = m_sources.counts.peek();
            sectionCounts.hasValue() && !sectionCounts.hasError()) {
            for (const auto &[id, count] : sectionCounts.value().perCollection) {
                m_counts.insert(QString::fromStdString(id), count);
            }
        }
        m_countsStale = false;
    }
    const std::optional<QString> selected = m_sources.selected.value();
    m_treeRows.setRows(m_index.treeRows(m_sources.expanded.value(), selected));
    m_menuRows.setRows(m_index.menuRows(m_counts, selected));
    const bool hasOwn = m_index.hasOwnCollections();
    // The previous value is compared before it is overwritten, so the signal fires only on a flip.
    const bool ownChanged = hasOwn != m_hasOwn;
    m_hasOwn = hasOwn;
    if (status != m_status) {
        m_status = status;
        emit statusChanged();
    }
    // rowsChanged only announces hasOwnCollections; the row models are constant properties that
    // are refilled in place.
    if (ownChanged) {
        emit rowsChanged();
    }
}

void CollectionPanelState::retry() {
    // The list provider's change then marks the index stale and rebuilds it.
    m_sources.collections.loadCollections();
}

void CollectionPanelState::toggleExpanded(const QString &id) {
    m_sources.expanded.toggleExpanded(id);
}

void CollectionPanelState::collapseAll() {
    m_sources.expanded.collapseAll();
}

void CollectionPanelState::select(const QString &id) {
    // An empty id clears the selection instead of selecting "".
    m_sources.selected.set(id.isEmpty() ? std::nullopt : std::optional<QString>(id));
}

void CollectionPanelState::clearSelection() {
    m_sources.selected.set(std::nullopt);
}

std::vector<Collection>
CollectionPanelState::writableAmong(const std::vector<Collection> &collections) const {
    // Without a rights provider, writableCollections decides from the user id alone, with an empty
    // third argument.
    if (m_sources.canEdit) {
        return m_sources.canEdit->writableAmong(collections);
    }
    return writableCollections(collections, m_sources.user.userId(), {});
}

bool CollectionPanelState::acceptsDrop(const QString &collectionId) const {
    const std::optional<Collection> collection = m_sources.collections.find(collectionId.toStdString());
    // Wraps the single collection in a one-element list for the shared rights check; an unknown id
    // gives false.
    return collection && !writableAmong({*collection}).empty();
}

void CollectionPanelState::dropCards(const QStringList &cardIds, const QString &collectionId) {
    const std::optional<Collection> collection = m_sources.collections.find(collectionId.toStdString());
    // An empty card list, an unknown collection or one without write rights makes the drop a
    // no-op.
    if (cardIds.isEmpty() || !collection || !acceptsDrop(collectionId)) {
        return;
    }
    m_sources.cards.moveCardsToCollection(cardIds, collectionId);
    if (m_sources.snackBars) {
        // The message uses the name the list holds for the collection at drop time.
        m_sources.snackBars->show(movedToCollectionMessage(QString::fromStdString(collection->name)));
    }
}

QString CollectionPanelState::iconFor(const QString &iconName) const {
    return collectionIconByName(iconName);
}

QString movedToCollectionMessage(const QString &collectionName) {
    return QStringLiteral("Перемещено в \"%1\"").arg(collectionName);
}

} // namespace tavrin
