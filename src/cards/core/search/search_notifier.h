#pragma once

// The search screen's state, kept for the whole run so that returning to the screen shows the
// same query and results: the query as typed, the type chip, the results of the query and the
// recent queries. A query is searched once it has stayed unchanged for 300 ms, trimmed; a blank
// one gives no results without a request. Each change of the query starts a new generation, and
// an answer of an older generation is dropped, so a slow answer to an old query never replaces
// the results of a newer one.

#include "cards/core/search/debounce_timer.h"
#include "data/cards/card_list_model.h"
#include "models/card.h"
#include "platform/state/provider.h"

#include <QCoro/QCoroTask>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QQmlEngine;
class QJSEngine;

namespace tavrin {

class SearchService;

inline constexpr std::chrono::milliseconds kSearchDebounce{300};

// What the state asks of the search service; tests give their own.
struct SearchOperations {
    std::function<QCoro::Task<std::vector<Card>>(QString query)> search{};
    std::function<void(const QString &query)> addRecent{};
    std::function<QStringList()> readRecent{};
    std::function<void()> clearRecent{};

    // The service's own operations; the service must outlive them.
    static SearchOperations of(SearchService &service);
};

// The cards of `cards` whose type is named `typeName`; every card when it is empty.
std::vector<Card> cardsOfType(const std::vector<Card> &cards, const QString &typeName);

class SearchNotifier : public ProviderBase {
    Q_OBJECT
    QML_NAMED_ELEMENT(Search)
    QML_SINGLETON
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    // The trimmed query is not empty: the screen shows results rather than recent queries.
    Q_PROPERTY(bool hasQuery READ hasQuery NOTIFY queryChanged)
    // "" (every type), "link", "article", "image" or "video".
    Q_PROPERTY(QString typeFilter READ typeFilter WRITE setTypeFilter NOTIFY typeFilterChanged)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY statusChanged)
    // The results narrowed to the type filter.
    Q_PROPERTY(CardListModel *results READ results CONSTANT)
    Q_PROPERTY(int resultCount READ resultCount NOTIFY resultsChanged)
    Q_PROPERTY(QStringList recentSearches READ recentSearches NOTIFY recentSearchesChanged)

public:
    enum Status { Loading, Ready, Error };
    Q_ENUM(Status)

    SearchNotifier(SearchOperations operations, std::unique_ptr<DebounceTimer> timer,
                   QObject *parent = nullptr);
    ~SearchNotifier() override;

    // The scope's instance; the scope provides it before QML loads.
    static SearchNotifier *create(QQmlEngine *, QJSEngine *);

    QString query() const { return m_query; }
    void setQuery(const QString &text);
    bool hasQuery() const { return !m_query.trimmed().isEmpty(); }
    QString typeFilter() const { return m_typeFilter; }
    void setTypeFilter(const QString &typeName);
    Status status() const noexcept { return m_status; }
    QString errorText() const { return m_errorText; }
    CardListModel *results() noexcept { return &m_results; }
    int resultCount() const { return m_results.count(); }
    // Every card of the last answer, before narrowing.
    const std::vector<Card> &allResults() const noexcept { return m_all; }
    QStringList recentSearches() const { return m_recent; }

    // Enter in the search bar: a query that is not blank goes first into the recent queries.
    Q_INVOKABLE void submit(const QString &text);
    Q_INVOKABLE void reloadRecentSearches();
    Q_INVOKABLE void clearRecentSearches();

    // Back to an empty query (another user signed in); a search under way is dropped.
    void invalidate() override;

signals:
    void queryChanged();
    void typeFilterChanged();
    void statusChanged();
    void resultsChanged();
    void recentSearchesChanged();

protected:
    void dispose() override {}

private:
    QCoro::Task<> runSearch(quint64 generation, QString query);
    void setStatus(Status status, QString errorText = {});
    void showResults();

    SearchOperations m_operations;
    std::unique_ptr<DebounceTimer> m_timer;
    QString m_query;
    QString m_typeFilter;
    Status m_status = Ready;
    QString m_errorText;
    std::vector<Card> m_all;
    CardListModel m_results;
    QStringList m_recent;
    quint64 m_generation = 0;
};

} // namespace tavrin
