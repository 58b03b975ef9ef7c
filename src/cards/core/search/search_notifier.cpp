/*
 * Keeps the search screen's state and turns typed text into debounced backend searches. setQuery
 * bumps m_generation and cancels the pending wait. For text that is not blank, it arms the timer,
 * whose callback runs runSearch only if no newer change came. Answers land in m_all, and
 * showResults narrows them by the type filter into the m_results model, whose count and reset
 * signals feed resultsChanged. Recent queries pass through SearchOperations, and
 * reloadRecentSearches emits only when the list actually differs.
 */
#include "cards/core/search/search_notifier.h"

#include "cards/core/search/search_service.h"
#include "data/repository_error.h"
#include "platform/state/provider_scope.h"

#include <QJSEngine>
#include <QPointer>

namespace tavrin {

// Each lambda holds the service by reference, so the service must outlive the returned operations.
SearchOperations SearchOperations::of(SearchService &service) {
    return SearchOperations{
        .search = [&service](QString query) { return service.searchBookmarks(std::move(query)); },
        .addRecent = [&service](const QString &query) { service.addRecentSearch(query); },
        .readRecent = [&service] { return service.readRecentSearches(); },
        .clearRecent = [&service] { service.clearRecentSearches(); },
    };
}

// The type name must match exactly: "link" keeps only cards whose toName is "link"; an empty name
// returns a copy of every card.
std::vector<Card> cardsOfType(const std::vector<Card> &cards, const QString &typeName) {
    if (typeName.isEmpty()) {
        return cards;
    }
    const std::string wanted = typeName.toStdString();
    std::vector<Card> kept;
    for (const Card &card : cards) {
        if (toName(card.type) == wanted) {
            kept.push_back(card);
        }
    }
    return kept;
}

// A null timer falls back to a QtDebounceTimer; tests pass their own.
SearchNotifier::SearchNotifier(SearchOperations operations, std::unique_ptr<DebounceTimer> timer,
                               QObject *parent)
    : ProviderBase(Lifetime::KeepAlive, parent)
    , m_operations(std::move(operations))
    , m_timer(timer ? std::move(timer) : std::make_unique<QtDebounceTimer>()) {
    // resultsChanged follows both a changed count and a model reset.
    connect(&m_results, &CardListModel::countChanged, this, &SearchNotifier::resultsChanged);
    connect(&m_results, &QAbstractItemModel::modelReset, this, &SearchNotifier::resultsChanged);
}

SearchNotifier::~SearchNotifier() {
    // A pending wait must not call back into a half-destroyed object.
    m_timer->cancel();
}

SearchNotifier *SearchNotifier::create(QQmlEngine *, QJSEngine *) {
    auto *instance = ProviderScope::current() ? ProviderScope::current()->get<SearchNotifier>() : nullptr;
    Q_ASSERT_X(instance, "Search", "the application scope provides the search state before QML loads");
    QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
    return instance;
}

void SearchNotifier::setQuery(const QString &text) {
    if (text == m_query) {
        return;
    }
    m_query = text;
    // Typing "ab" and then "abc" within the wait cancels the first timer, and even a late callback
    // would see generation 1 against 2 and do nothing.
    const quint64 generation = ++m_generation;
    m_timer->cancel();
    emit queryChanged();
    const QString trimmed = text.trimmed();
    // A blank query clears the results and is Ready at once, with no request.
    if (trimmed.isEmpty()) {
        m_all.clear();
        showResults();
        setStatus(Ready);
        emit changed();
        return;
    }
    setStatus(Loading);
    emit changed();
    // The callback captures the trimmed text and its generation, not the live query.
    m_timer->start(kSearchDebounce, [this, generation, trimmed] {
        if (generation == m_generation) {
            runSearch(generation, trimmed);
        }
    });
}

QCoro::Task<> SearchNotifier::runSearch(quint64 generation, QString query) {
    QPointer<SearchNotifier> self(this);
    std::vector<Card> found;
    std::exception_ptr failure;
    try {
        if (!m_operations.search) {
            throw std::runtime_error("Failed to search bookmarks: no search service");
        }
        found = co_await m_operations.search(std::move(query));
    } catch (...) {
        failure = std::current_exception();
    }
    // The query changed (or the user did) while the backend answered: a newer search owns the
    // screen.
    if (!self || generation != m_generation) {
        co_return;
    }
    if (failure) {
        m_all.clear();
        showResults();
        // A failure empties the results and shows the error's text.
        setStatus(Error, QString::fromStdString(tavrin::errorText(failure)));
    } else {
        m_all = std::move(found);
        showResults();
        setStatus(Ready);
    }
    emit changed();
}

void SearchNotifier::setTypeFilter(const QString &typeName) {
    if (typeName == m_typeFilter) {
        return;
    }
    m_typeFilter = typeName;
    emit typeFilterChanged();
    // Only re-narrows the last answer; no new request, and the status is unchanged.
    showResults();
}

void SearchNotifier::showResults() {
    m_results.reset(cardsOfType(m_all, m_typeFilter));
}

void SearchNotifier::setStatus(Status status, QString errorText) {
    // An identical status and text emit nothing.
    if (status == m_status && errorText == m_errorText) {
        return;
    }
    m_status = status;
    m_errorText = std::move(errorText);
    emit statusChanged();
}

// Does not search; it only records the query among the recent ones and rereads them.
void SearchNotifier::submit(const QString &text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return;
    }
    if (m_operations.addRecent) {
        m_operations.addRecent(trimmed);
    }
    reloadRecentSearches();
}

void SearchNotifier::reloadRecentSearches() {
    // Without a readRecent operation the list reads as empty.
    const QStringList recent = m_operations.readRecent ? m_operations.readRecent() : QStringList();
    if (recent != m_recent) {
        m_recent = recent;
        emit recentSearchesChanged();
    }
}

void SearchNotifier::clearRecentSearches() {
    if (m_operations.clearRecent) {
        m_operations.clearRecent();
    }
    reloadRecentSearches();
}

void SearchNotifier::invalidate() {
    // Bumping the generation makes any answer already in flight be dropped in runSearch.
    ++m_generation;
    m_timer->cancel();
    if (!m_query.isEmpty()) {
        m_query.clear();
        emit queryChanged();
    }
    m_all.clear();
    showResults();
    setStatus(Ready);
    // Another user signed in: their own recent queries.
    reloadRecentSearches();
    emit changed();
}

} // namespace tavrin
