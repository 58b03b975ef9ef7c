/*
 * Builds each card provider from the repository or the card list. The fetching providers hand
 * FutureProvider a lambda that starts one repository read, and the layout providers hand
 * StateProvider their starting value. CardByIdProvider works out its value on the spot from the
 * card list and works it out again on each of the list's changed() signals. The lambdas capture
 * the repository by reference, so the repository has to outlive these providers.
 */
#include "data/cards/card_providers.h"

#include "data/cards/card_list_notifier.h"

namespace tavrin {

SectionCountsProvider::SectionCountsProvider(const CardRepository &repository, QObject *parent)
    : FutureProvider<SectionCounts>([&repository] { return repository.fetchSectionCounts(); },
                                    Lifetime::KeepAlive, parent) {}

FavoriteCardsProvider::FavoriteCardsProvider(const CardRepository &repository, QObject *parent)
    : FutureProvider<std::vector<Card>>(
          [&repository] { return repository.fetchCards(CardFilter{.isFavorite = true}); },
          Lifetime::KeepAlive, parent) {}

RemindersProvider::RemindersProvider(const CardRepository &repository, QObject *parent)
    : FutureProvider<std::vector<Card>>([&repository] { return repository.fetchUpcomingReminders(); },
                                        Lifetime::AutoDispose, parent) {}

CardByIdProvider::CardByIdProvider(CardListNotifier &list, QString id, QObject *parent)
    : ProviderBase(Lifetime::KeepAlive, parent)
    , m_list(list)
    , m_id(std::move(id)) {
    connect(&list, &ProviderBase::changed, this, &CardByIdProvider::recompute);
    // The first recompute runs here. While the list is still loading, it keeps the initial loading
    // value and emits nothing.
    recompute();
}

void CardByIdProvider::recompute() {
    // Starts as loading, and the Loading case leaves it that way.
    AsyncValue<std::optional<Card>> next = AsyncValue<std::optional<Card>>::loading();
    switch (m_list.status()) {
    case CardListNotifier::Loading:
        break;
    case CardListNotifier::Error:
        next = AsyncValue<std::optional<Card>>::error(m_list.errorText(), std::nullopt, m_list.error());
        break;
    case CardListNotifier::Ready: {
        // items() is read only in the Ready case. find takes a std::string, so the id is converted
        // on each recompute.
        const Card *card = m_list.items()->find(m_id.toStdString());
        next = AsyncValue<std::optional<Card>>::data(card ? std::optional<Card>(*card) : std::nullopt);
        break;
    }
    }
    // Comparing first keeps changed() quiet when the list changes but this card's copy stays
    // equal, for example after an edit to another card.
    if (next != m_value) {
        m_value = std::move(next);
        emit changed();
    }
}

namespace {

// The QPointer lets a list that is destroyed before the task runs be skipped instead of used. The
// data is true either way, and an exception from the await leaves the coroutine before co_return.
QCoro::Task<bool> ensureLoaded(QPointer<CardListNotifier> list, QString id) {
    if (list) {
        co_await list->ensureCardLoadedAsync(std::move(id));
    }
    co_return true;
}

} // namespace

EnsureCardLoadedProvider::EnsureCardLoadedProvider(CardListNotifier &list, QString id, QObject *parent)
    : FutureProvider<bool>([list = QPointer<CardListNotifier>(&list), id] { return ensureLoaded(list, id); },
                           Lifetime::KeepAlive, parent) {}

HomeViewModeProvider::HomeViewModeProvider(QObject *parent)
    : StateProvider<ViewMode>([] { return ViewMode::list; }, Lifetime::KeepAlive, parent) {}

CollectionViewModeProvider::CollectionViewModeProvider(QObject *parent)
    : StateProvider<ViewMode>([] { return ViewMode::list; }, Lifetime::KeepAlive, parent) {}

} // namespace tavrin
