#pragma once

// The providers derived from the card repository and the card list: the navigation counts, the
// favourites, the upcoming reminders, one card by id, the card page's ensure-loaded request and
// the two layout choices. Each is its own type so that the scope can hand it out by type.

#include "data/cards/card_repository.h"
#include "models/collection.h"
#include "platform/state/async_value.h"
#include "platform/state/future_provider.h"
#include "platform/state/state_provider.h"

#include <QString>
#include <optional>
#include <vector>

namespace tavrin {

class CardListNotifier;

// The navigation badges; kept, and fetched again after invalidation.
class SectionCountsProvider : public FutureProvider<SectionCounts> {
public:
    explicit SectionCountsProvider(const CardRepository &repository, QObject *parent = nullptr);
};

// Every live favourite card, newest first.
class FavoriteCardsProvider : public FutureProvider<std::vector<Card>> {
public:
    explicit FavoriteCardsProvider(const CardRepository &repository, QObject *parent = nullptr);
};

// The signed-in user's upcoming reminders; dropped when nobody watches.
class RemindersProvider : public FutureProvider<std::vector<Card>> {
public:
    explicit RemindersProvider(const CardRepository &repository, QObject *parent = nullptr);
};

// The card list's state mapped to one card: loading while the list loads, its error while it is
// in error, otherwise the first card with the id, or none. changed() comes only when that value
// changes.
class CardByIdProvider : public ProviderBase {
    Q_OBJECT

public:
    CardByIdProvider(CardListNotifier &list, QString id, QObject *parent = nullptr);

    const AsyncValue<std::optional<Card>> &value() const noexcept { return m_value; }
    const QString &id() const noexcept { return m_id; }

    void invalidate() override { recompute(); }

protected:
    void dispose() override {}

private:
    void recompute();

    CardListNotifier &m_list;
    QString m_id;
    AsyncValue<std::optional<Card>> m_value = AsyncValue<std::optional<Card>>::loading();
};

// Runs ensureCardLoaded once for its id; its value carries the read's failure (the data, always
// true, says only that it ran).
class EnsureCardLoadedProvider : public FutureProvider<bool> {
public:
    EnsureCardLoadedProvider(CardListNotifier &list, QString id, QObject *parent = nullptr);
};

// The layout of the card list pages and of the collection page; both start as a list and are
// not stored.
class HomeViewModeProvider : public StateProvider<ViewMode> {
public:
    explicit HomeViewModeProvider(QObject *parent = nullptr);
};

class CollectionViewModeProvider : public StateProvider<ViewMode> {
public:
    explicit CollectionViewModeProvider(QObject *parent = nullptr);
};

} // namespace tavrin
