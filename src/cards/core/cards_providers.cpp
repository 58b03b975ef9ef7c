/*
 * Builds the cards feature's shared objects and hands them both to a provider scope and to the
 * registry of per-user providers. The search service is owned through a unique_ptr. The search and
 * trash notifiers are QObject children of this object but are deleted explicitly. Recent searches
 * are kept in preferences, keyed by the id of whichever user is signed in at each access, and are
 * loaded once at construction.
 */
#include "cards/core/cards_providers.h"

#include "cards/core/search/search_notifier.h"
#include "cards/core/search/search_service.h"
#include "cards/core/trash/trash_notifier.h"
#include "data/auth/user_scoped_providers.h"
#include "platform/backend/backend_client.h"
#include "platform/state/provider_scope.h"

namespace tavrin {

// m_searchService is declared before m_search, so it already exists when the search notifier is
// built from it.
CardsProviders::CardsProviders(BackendClient &backend, const CardRepository &cards, Preferences &preferences,
                               std::function<void()> invalidateCounts, QObject *parent)
    : QObject(parent)
    , m_searchService(std::make_unique<SearchService>(
          &backend, RecentSearchStore::inPreferences(preferences,
                                                     [&backend] {
                                                         // The lambda captures backend by reference, so the
                                                         // backend must outlive the search service; with no
                                                         // signed-in user it returns an empty QString.
                                                         const std::optional<AuthUser> user =
                                                             backend.auth().currentUser();
                                                         return user ? user->id : QString();
                                                     })))
    , m_search(new SearchNotifier(SearchOperations::of(*m_searchService), nullptr, this))
    , m_trash(new TrashNotifier(cards, std::move(invalidateCounts), this)) {
    m_search->reloadRecentSearches();
}

CardsProviders::~CardsProviders() {
    // Deleted before the members are destroyed. Left to QObject's child cleanup, the notifiers
    // would go only after m_searchService was already gone.
    delete m_trash;
    delete m_search;
}

void CardsProviders::provideTo(ProviderScope &scope) {
    scope.provide(m_search);
    scope.provide(m_trash);
}

void CardsProviders::addUserScoped(UserScopedProviders &providers) {
    providers.add(QStringLiteral("trashProvider"), m_trash);
    providers.add(QStringLiteral("searchQueryProvider"), m_search);
}

} // namespace tavrin
