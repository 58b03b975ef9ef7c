#pragma once

// The cards feature's part of the provider scope: the search service with its state (query, type
// chip, results, recent queries) and the trash list. Made once by the application scope, which
// provides each object by type and registers the ones that hold a user's data.

#include <QObject>
#include <functional>
#include <memory>

namespace tavrin {

class BackendClient;
class CardRepository;
class Preferences;
class ProviderScope;
class SearchNotifier;
class SearchService;
class TrashNotifier;
class UserScopedProviders;

class CardsProviders : public QObject {
    Q_OBJECT

public:
    // `invalidateCounts` marks the navigation counts stale (a restore from the trash).
    CardsProviders(BackendClient &backend, const CardRepository &cards, Preferences &preferences,
                   std::function<void()> invalidateCounts, QObject *parent = nullptr);
    ~CardsProviders() override;

    void provideTo(ProviderScope &scope);
    void addUserScoped(UserScopedProviders &providers);

    SearchService &searchService() const noexcept { return *m_searchService; }
    SearchNotifier &search() const noexcept { return *m_search; }
    TrashNotifier &trash() const noexcept { return *m_trash; }

private:
    std::unique_ptr<SearchService> m_searchService;
    SearchNotifier *m_search;
    TrashNotifier *m_trash;
};

} // namespace tavrin
