/*
 * Connects one card list page to the shared card list, the card selection, the section counts and
 * the edit-rights provider of the current provider scope; each pointer stays null when there is no
 * scope, and every call on a missing provider does nothing. The section, location and collection
 * setters record where the page is. Once the component is complete, a microtask runs
 * applySectionFilter, which builds the page filter and hands it to the list through retry. Signals
 * of the list and its model come out again as this object's change signals, and the same signals
 * keep reorderAllowed and rightsRevision current.
 */
#include "cards/core/card_list_page_state.h"

#include "cards/core/card_layout.h"
#include "cards/core/filter/card_filter_sheet_state.h"
#include "data/cards/card_list_notifier.h"
#include "data/cards/card_providers.h"
#include "data/selection/card_selection_notifier.h"
#include "data/sharing/sharing_providers.h"
#include "platform/microtask.h"
#include "platform/state/provider_scope.h"

#include <algorithm>

namespace tavrin {

CardListPageState::CardListPageState(QObject *parent)
    : QObject(parent) {
    // Providers are looked up once, at construction; a page made outside a scope keeps them null
    // for its whole life.
    if (ProviderScope *scope = ProviderScope::current()) {
        m_list = scope->get<CardListNotifier>();
        m_selection = scope->get<CardSelectionNotifier>();
        m_counts = scope->get<SectionCountsProvider>();
        m_canEdit = scope->get<CanEditCardProvider>();
    }
    // Bumping the revision re-runs every view binding that reads rightsRevision, and
    // reorderAllowed is recomputed over all cards.
    const auto rightsMayHaveChanged = [this] {
        ++m_rightsRevision;
        emit rightsChanged();
        updateReorderAllowed();
    };
    if (m_canEdit) {
        connect(m_canEdit, &ProviderBase::changed, this, rightsMayHaveChanged);
    }
    if (m_list) {
        CardListModel *items = m_list->items();
        connect(m_list, &CardListNotifier::statusChanged, this, &CardListPageState::statusChanged);
        connect(m_list, &CardListNotifier::hasMoreChanged, this, &CardListPageState::pagingChanged);
        connect(m_list, &CardListNotifier::loadingMoreChanged, this, &CardListPageState::pagingChanged);
        connect(items, &CardListModel::countChanged, this, &CardListPageState::countChanged);
        connect(items, &QAbstractItemModel::modelReset, this, &CardListPageState::countChanged);
        // A reset may bring in any cards, so the whole list is checked again.
        connect(items, &QAbstractItemModel::modelReset, this, &CardListPageState::updateReorderAllowed);
        // Fewer cards can only make a list reorderable that was not.
        connect(items, &QAbstractItemModel::rowsRemoved, this, [this] {
            if (!m_reorderAllowed) {
                updateReorderAllowed();
            }
        });
        // Only the inserted rows are checked; the earlier rows were already counted in
        // m_reorderAllowed.
        connect(items, &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex &, int first, int last) { updateReorderAllowedFor(first, last); });
        // A card that changed collection or owner may have changed its answer.
        connect(
            items, &QAbstractItemModel::dataChanged, this,
            [this, rightsMayHaveChanged](const QModelIndex &, const QModelIndex &, const QList<int> &roles) {
                // An empty role list means every role may have changed, so it counts as a possible
                // change of collection or owner.
                if (roles.isEmpty() || roles.contains(CardListModel::CollectionIdRole) ||
                    roles.contains(CardListModel::UserIdRole)) {
                    rightsMayHaveChanged();
                }
            });
    }
    // Sets the starting value, false when there is no list and true for an empty one.
    updateReorderAllowed();
    if (m_selection) {
        connect(m_selection, &CardSelectionNotifier::changed, this, &CardListPageState::selectionChanged);
    }
}

CardListPageState::~CardListPageState() = default;

void CardListPageState::setSection(const QString &name) {
    // An unknown name falls back to the "all" section but is still stored as given, so the check
    // compares both the name and the resolved section.
    const HomeSection section = homeSectionByName(name).value_or(HomeSection::all);
    if (name == m_sectionName && section == m_section) {
        return;
    }
    m_sectionName = name;
    m_section = section;
    emit sectionChanged();
    // Before the first load has run, that load picks the new section up.
    if (m_complete && !m_startPending) {
        applySectionFilter();
    }
}

void CardListPageState::setLocation(const QString &location) {
    if (location == m_location) {
        return;
    }
    m_location = location;
    // Only the tag taken from the location is used by the filter; the location itself is only kept
    // for comparison.
    m_tag = tagOfLocation(location);
    emit sectionChanged();
    if (m_complete && !m_startPending) {
        applySectionFilter();
    }
}

void CardListPageState::setCollectionId(const QString &id) {
    if (id == m_collectionId) {
        return;
    }
    m_collectionId = id;
    emit sectionChanged();
    if (m_complete && !m_startPending) {
        applySectionFilter();
    }
}

CardListPageState::Status CardListPageState::status() const {
    // Without a list the page can never load, so it reports Error; errorText supplies the sentence
    // for that case.
    if (!m_list) {
        return Error;
    }
    switch (m_list->status()) {
    case CardListNotifier::Ready:
        return Ready;
    case CardListNotifier::Error:
        return Error;
    case CardListNotifier::Loading:
        break;
    }
    return Loading;
}

QString CardListPageState::errorMessage() const {
    if (!m_list || m_list->status() != CardListNotifier::Error) {
        return {};
    }
    return m_list->errorMessage(QStringLiteral("Не удалось загрузить закладки."));
}

QString CardListPageState::errorText() const {
    if (!m_list) {
        return QStringLiteral("Список карточек недоступен.");
    }
    return m_list->status() == CardListNotifier::Error ? m_list->errorText() : QString();
}

QAbstractItemModel *CardListPageState::cards() const {
    return m_list ? m_list->items() : nullptr;
}

int CardListPageState::count() const {
    return m_list ? m_list->items()->count() : 0;
}

bool CardListPageState::hasMore() const {
    return m_list && m_list->hasMore();
}

bool CardListPageState::loadingMore() const {
    return m_list && m_list->loadingMore();
}

void CardListPageState::updateReorderAllowed() {
    if (!m_list) {
        setReorderAllowed(false);
        return;
    }
    // all_of over an empty list is true, so a list with no cards counts as reorderable.
    const std::vector<Card> &cards = m_list->cards();
    setReorderAllowed(
        std::all_of(cards.begin(), cards.end(), [this](const Card &card) { return canEdit(card); }));
}

void CardListPageState::updateReorderAllowedFor(int first, int last) {
    // New cards cannot make a list with a card the user may not change reorderable.
    if (!m_list || !m_reorderAllowed) {
        return;
    }
    const std::vector<Card> &cards = m_list->cards();
    // first and last are inclusive model rows and index into cards(), which must already hold the
    // inserted rows when rowsInserted arrives.
    const auto begin = cards.begin() + first;
    const auto end = cards.begin() + last + 1;
    setReorderAllowed(std::all_of(begin, end, [this](const Card &card) { return canEdit(card); }));
}

void CardListPageState::setReorderAllowed(bool value) {
    if (value != m_reorderAllowed) {
        m_reorderAllowed = value;
        emit reorderAllowedChanged();
    }
}

bool CardListPageState::selectionMode() const {
    return m_selection && m_selection->selectionMode();
}

QStringList CardListPageState::selectedIds() const {
    return m_selection ? m_selection->selectedIds() : QStringList();
}

bool CardListPageState::canEditCard(const QString &id) const {
    if (!m_list) {
        return false;
    }
    const Card *card = m_list->items()->find(id.toStdString());
    return card != nullptr && canEdit(*card);
}

bool CardListPageState::canEdit(const Card &card) const {
    // Outside the application scope (a view on its own) every card is the user's.
    return !m_canEdit || m_canEdit->canEditCard(card);
}

bool CardListPageState::mayActOn(const QString &id) const {
    if (!m_list) {
        return false;
    }
    // A card the list does not hold passes; a held card passes only if the user may change it.
    return m_list->items()->find(id.toStdString()) == nullptr || canEditCard(id);
}

void CardListPageState::componentComplete() {
    m_complete = true;
    // Setter calls made before the microtask runs only record the values, and the single load
    // picks them all up.
    m_startPending = true;
    // Right after the page is first built, never while it is being built.
    postMicrotask(this, [this] {
        m_startPending = false;
        applySectionFilter();
    });
}

void CardListPageState::applySectionFilter() {
    // The section's filter is the base. A collection id replaces it with an otherwise default
    // filter; only without one does the location's tag narrow the section, e.g. section
    // "favorites" with tag "x" keeps the favourites filter and sets tags to ["x"].
    m_filter = homeSectionFilter(m_section);
    if (!m_collectionId.isEmpty()) {
        m_filter = CardFilter{};
        m_filter.collectionId = m_collectionId.toStdString();
    } else if (!m_tag.isEmpty()) {
        m_filter.tags = std::vector<std::string>{m_tag.toStdString()};
    }
    // From now on the list holds this page's filter, whatever cards it showed before.
    m_started = true;
    emit filterChanged();
    retry();
}

QVariant CardListPageState::currentFilter() const {
    return toVariant(m_filter);
}

bool CardListPageState::applyFilter(const QVariant &filter) {
    const std::optional<CardFilter> chosen = cardFilterFrom(filter);
    // A value the sheet did not produce leaves the page filter and the list untouched.
    if (!chosen) {
        return false;
    }
    m_filter = *chosen;
    emit filterChanged();
    retry();
    return true;
}

void CardListPageState::retry() {
    // The navigation counts were read at some other moment (or failed): a fresh look at a
    // section reads them again, so they never sit at 0 beside a full list.
    if (m_counts) {
        m_counts->invalidate();
    }
    if (m_list) {
        m_list->applyCardFilter(m_filter);
    }
}

void CardListPageState::refresh() {
    refreshAsync();
}

QCoro::Task<> CardListPageState::refreshAsync() {
    // A second pull while a reload is running is ignored, so only one reload runs at a time.
    if (!m_list || m_refreshing) {
        co_return;
    }
    setRefreshing(true);
    // Guarded pointers because the page or the list may be destroyed while the reload is awaited.
    QPointer<CardListPageState> self(this);
    QPointer<CardListNotifier> list = m_list;
    try {
        co_await list->reloadCardsAsync();
    } catch (...) {
        // The list shows its own failure; the indicator only has to stop.
    }
    // The indicator is reset only if the page still exists; if it was destroyed meanwhile, nothing
    // of it is touched.
    if (self) {
        setRefreshing(false);
    }
}

void CardListPageState::setRefreshing(bool value) {
    if (value != m_refreshing) {
        m_refreshing = value;
        emit refreshingChanged();
    }
}

void CardListPageState::loadMore() {
    if (m_list) {
        m_list->loadMoreCards();
    }
}

void CardListPageState::loadMoreNear(qreal offset, qreal maxExtent) {
    // Uses the default 400 distance from isNearListEnd.
    if (isNearListEnd(offset, maxExtent)) {
        loadMore();
    }
}

void CardListPageState::toggleFavorite(const QString &id) {
    if (m_list) {
        m_list->toggleFavorite(id);
    }
}

void CardListPageState::reorder(int oldIndex, int newIndex) {
    if (m_list) {
        m_list->reorderCards(oldIndex, newIndex);
    }
}

void CardListPageState::toggleSelection(const QString &id) {
    if (m_selection) {
        m_selection->toggleCardSelection(id);
    }
}

void CardListPageState::longPress(const QString &id) {
    if (!m_selection) {
        return;
    }
    // A long press on a card is both the way into selection mode and the first toggle, so it
    // leaves that card selected when the mode was off.
    if (!m_selection->selectionMode()) {
        m_selection->startCardSelection();
    }
    m_selection->toggleCardSelection(id);
}

void CardListPageState::startSelection() {
    if (m_selection) {
        m_selection->startCardSelection();
    }
}

void CardListPageState::clearSelection() {
    if (m_selection) {
        m_selection->clearCardSelection();
    }
}

} // namespace tavrin
