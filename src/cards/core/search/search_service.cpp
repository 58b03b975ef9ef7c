#include "cards/core/search/search_service.h"

#include "data/cards/card_queries.h"
#include "data/cards/card_repository.h"
#include "data/repository_error.h"
#include "platform/backend/backend_client.h"
#include "platform/preferences.h"

namespace tavrin {

RecentSearchStore RecentSearchStore::inPreferences(Preferences &preferences,
                                                   std::function<QString()> currentUserId) {
    // Each user's queries under a key of their own: the next user on the machine never sees them.
    // Search is a signed-in screen; without a user (tests without a backend) the plain key serves.
    auto keyOf = [currentUserId = std::move(currentUserId)]() -> std::optional<QString> {
        const QString userId = currentUserId ? currentUserId() : QString();
        const QString key = QString::fromLatin1(kRecentSearchesKey);
        return userId.isEmpty() ? key : key + u'_' + userId;
    };
    return RecentSearchStore{
        .read = [&preferences, keyOf]() -> std::optional<QStringList> {
            const std::optional<QString> key = keyOf();
            return key ? preferences.getStringList(*key) : std::nullopt;
        },
        .write =
            [&preferences, keyOf](const QStringList &list) {
                if (const std::optional<QString> key = keyOf()) {
                    preferences.setStringList(*key, list);
                }
            },
        .remove =
            [&preferences, keyOf] {
                if (const std::optional<QString> key = keyOf()) {
                    preferences.remove(*key);
                }
            },
    };
}

QStringList withRecentSearch(QStringList recent, const QString &query) {
    if (query.trimmed().isEmpty()) {
        return recent;
    }
    const qsizetype earlier = recent.indexOf(query);
    if (earlier >= 0) {
        recent.removeAt(earlier);
    }
    recent.prepend(query);
    if (recent.size() > kRecentSearchesLimit) {
        recent.resize(kRecentSearchesLimit);
    }
    return recent;
}

SearchService::SearchService(BackendClient *backend, RecentSearchStore store)
    : m_backend(backend)
    , m_store(std::move(store)) {}

QCoro::Task<std::vector<Card>> SearchService::searchBookmarks(QString query) const {
    try {
        if (!m_backend) {
            throw std::runtime_error("no backend");
        }
        nlohmann::ordered_json args = nlohmann::ordered_json::object();
        args["search_query"] = query.toStdString();
        // The list's columns: the archived text of a hundred cards would outweigh the search itself.
        RestBuilder request = m_backend->rpc(QStringLiteral("search_bookmarks"), std::move(args));
        request.select(QString::fromLatin1(kCardListColumns));
        const nlohmann::ordered_json rows = co_await request.execute();
        if (!rows.is_array()) {
            throw std::runtime_error("the answer is not a list of cards");
        }
        std::vector<Card> cards = cardsFromRows(rows);
        co_return cards;
    } catch (...) {
        rethrowWithPrefix("Failed to search bookmarks: ");
    }
}

void SearchService::addRecentSearch(const QString &query) {
    if (query.trimmed().isEmpty()) {
        return;
    }
    try {
        const std::optional<QStringList> stored = m_store.read ? m_store.read() : std::nullopt;
        const QStringList updated = withRecentSearch(stored.value_or(QStringList()), query);
        if (m_store.write) {
            m_store.write(updated);
        }
    } catch (...) {
        // The recent queries are a convenience: a store that fails keeps what it had.
    }
}

QStringList SearchService::readRecentSearches() const {
    try {
        std::optional<QStringList> stored = m_store.read ? m_store.read() : std::nullopt;
        if (!stored) {
            return {};
        }
        // A hand-edited file may hold more; the list never shows more than its limit.
        if (stored->size() > kRecentSearchesLimit) {
            stored->resize(kRecentSearchesLimit);
        }
        return *stored;
    } catch (...) {
        return {};
    }
}

void SearchService::clearRecentSearches() {
    try {
        if (m_store.remove) {
            m_store.remove();
        }
    } catch (...) {
    }
}

} // namespace tavrin
