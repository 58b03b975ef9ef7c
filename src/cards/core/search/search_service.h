#pragma once

// The two concerns of the search screen: the backend's full-text search procedure and the list
// of recent queries kept in the preferences. Matching, ranking and which cards count are the
// backend's; the screen only narrows the result by type.

#include "models/card.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace tavrin {

class BackendClient;
class Preferences;

inline constexpr int kRecentSearchesLimit = 10;
inline constexpr auto kRecentSearchesKey = "recent_searches";

// Where the recent queries are kept. Each step may throw; the service swallows every failure.
struct RecentSearchStore {
    std::function<std::optional<QStringList>()> read{};
    std::function<void(const QStringList &)> write{};
    std::function<void()> remove{};

    // The preference `recent_searches_<user id>` of `preferences` (which must outlive the store)
    // for the user `currentUserId` names at each step; `recent_searches` while it names none.
    static RecentSearchStore inPreferences(Preferences &preferences, std::function<QString()> currentUserId);
};

// The list after submitting `query`: the same list for a blank query, otherwise the query first,
// its earlier copy (exact, case-sensitive) removed and at most kRecentSearchesLimit entries.
QStringList withRecentSearch(QStringList recent, const QString &query);

class SearchService {
public:
    // Without a backend only the recent queries work; a search then fails.
    SearchService(BackendClient *backend, RecentSearchStore store);

    // The user's visible live cards matching `query`, in the backend's order. Throws
    // "Failed to search bookmarks: " followed by the cause.
    QCoro::Task<std::vector<Card>> searchBookmarks(QString query) const;

    // Never fail: a store that cannot be read gives an empty list, writes that fail are dropped.
    void addRecentSearch(const QString &query);
    QStringList readRecentSearches() const;
    void clearRecentSearches();

private:
    BackendClient *m_backend;
    RecentSearchStore m_store;
};

} // namespace tavrin
