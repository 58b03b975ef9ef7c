/*
 * Runs the list's load cycle. loadCardsAsync fetches the first page and resets the model, and
 * loadMoreCardsAsync appends further pages. After each await, both check that the notifier still
 * exists through a QPointer and that m_generation is unchanged, so an answer from a superseded
 * load or from before invalidate() is discarded. Status, error, hasMore and loadingMore change
 * only through helpers that emit their signals, and status changes also go out through announce().
 */
#include "data/cards/card_list_notifier.h"

#include "common/describe_error.h"
#include "data/cards/card_repository.h"
#include "data/repository_error.h"
#include "platform/state/provider_scope.h"

#include <QJSEngine>
#include <QPointer>

namespace tavrin {

CardListNotifier::CardListNotifier(const CardRepository &repository, QObject *parent)
    : ProviderBase(Lifetime::KeepAlive, parent)
    , m_repository(repository) {}

CardListNotifier::~CardListNotifier() = default;

// Returns the current scope's instance under C++ ownership, so the QML engine never deletes it.
// Without a current scope the result is null; the assert stops only debug builds.
CardListNotifier *CardListNotifier::create(QQmlEngine *, QJSEngine *) {
    auto *instance = ProviderScope::current() ? ProviderScope::current()->get<CardListNotifier>() : nullptr;
    Q_ASSERT_X(instance, "CardList", "the application scope provides the card list before QML loads");
    QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
    return instance;
}

QString CardListNotifier::errorMessage(const QString &fallback) const {
    return describeError(m_error, fallback);
}

// Any status other than Error clears the stored failure, so errorText is empty while loading or
// ready. statusChanged fires even when the status is unchanged.
void CardListNotifier::setStatus(Status status) {
    if (status != Error) {
        m_error = nullptr;
        m_errorText.clear();
    }
    m_status = status;
    emit statusChanged();
    announce();
}

void CardListNotifier::setFailed(std::exception_ptr error) {
    m_error = error;
    m_errorText = QString::fromStdString(tavrin::errorText(error));
    m_status = Error;
    emit statusChanged();
    announce();
}

void CardListNotifier::setHasMore(bool value) {
    if (value != m_hasMore) {
        m_hasMore = value;
        emit hasMoreChanged();
    }
}

void CardListNotifier::setLoadingMore(bool value) {
    if (value != m_loadingMore) {
        m_loadingMore = value;
        emit loadingMoreChanged();
    }
}

void CardListNotifier::setFilter(CardFilter filter) {
    if (filter != m_filter) {
        m_filter = std::move(filter);
        emit filterChanged();
    }
}

void CardListNotifier::invalidateCounts() const {
    if (m_hooks.invalidateSectionCounts) {
        m_hooks.invalidateSectionCounts();
    }
}

void CardListNotifier::invalidateReminders() const {
    if (m_hooks.invalidateReminders) {
        m_hooks.invalidateReminders();
    }
}

QCoro::Task<> CardListNotifier::loadCardsAsync(CardFilter filter) {
    // The generation is bumped first, so every load or page request still out becomes stale from
    // this point.
    const quint64 generation = ++m_generation;
    setFilter(filter);
    // The old rows are cleared before the fetch, so views show an empty list while the new filter
    // loads.
    m_items.clear();
    m_offset = 0;
    setHasMore(true);
    // A next page of the old filter may still be out; it is dropped when it comes.
    setLoadingMore(false);
    setStatus(Loading);
    QPointer<CardListNotifier> self(this);
    std::exception_ptr failure;
    try {
        std::vector<Card> cards = co_await m_repository.fetchCards(std::move(filter), 0, cardListPageSize);
        if (!self || generation != m_generation) {
            co_return;
        }
        m_offset = static_cast<qint64>(cards.size());
        // A full page suggests there are more. For example, 50 cards received sets hasMore, and 37
        // clears it.
        setHasMore(m_offset == cardListPageSize);
        m_items.reset(std::move(cards));
        setStatus(Ready);
    } catch (...) {
        failure = std::current_exception();
    }
    // A failure becomes the error state only if this is still the latest load and the notifier
    // still exists.
    if (failure && self && generation == m_generation) {
        setFailed(failure);
    }
}

// Starts the load without awaiting it.
void CardListNotifier::loadCards(CardFilter filter) {
    loadCardsAsync(std::move(filter));
}

QCoro::Task<> CardListNotifier::reloadCardsAsync() {
    // The counts are marked stale before the reload starts.
    invalidateCounts();
    co_await loadCardsAsync(m_filter);
}

void CardListNotifier::reloadCards() {
    reloadCardsAsync();
}

QCoro::Task<> CardListNotifier::loadMoreCardsAsync() {
    // Returns at once while a page is already out, when the last page was short, or when the list
    // is loading or in error.
    if (m_loadingMore || !m_hasMore || m_status != Ready) {
        co_return;
    }
    // The generation is read, not bumped, so a new load made meanwhile cancels this page.
    const quint64 generation = m_generation;
    setLoadingMore(true);
    QPointer<CardListNotifier> self(this);
    bool failed = false;
    try {
        std::vector<Card> cards = co_await m_repository.fetchCards(m_filter, m_offset, cardListPageSize);
        if (!self || generation != m_generation) {
            co_return;
        }
        const auto received = static_cast<qint64>(cards.size());
        m_offset += received;
        setHasMore(received == cardListPageSize);
        // An error that came meanwhile stays on screen; the page is not shown over it.
        if (received > 0 && m_status == Ready) {
            m_items.append(std::move(cards));
            announce();
        }
    } catch (...) {
        failed = true;
    }
    // Checked again after the catch, so a failure from an old generation changes nothing.
    if (!self || generation != m_generation) {
        co_return;
    }
    if (failed) {
        // No further pages until the next load; the list stays as it is.
        setHasMore(false);
    }
    // Cleared only for the current generation; a newer load has already cleared it itself.
    setLoadingMore(false);
}

void CardListNotifier::loadMoreCards() {
    loadMoreCardsAsync();
}

QCoro::Task<> CardListNotifier::ensureCardLoadedAsync(QString id) {
    const std::string key = id.toStdString();
    // The check is repeated after the fetch, since a page or another call may have added the card
    // meanwhile. The fetch is not caught, so its failure reaches the caller.
    if (m_status != Ready || m_items.rowOf(key) >= 0) {
        co_return;
    }
    QPointer<CardListNotifier> self(this);
    std::optional<Card> card = co_await m_repository.fetchCard(key);
    if (!self || !card || m_status != Ready || m_items.rowOf(key) >= 0) {
        co_return;
    }
    std::vector<Card> appended;
    appended.push_back(std::move(*card));
    m_items.append(std::move(appended));
    announce();
}

// `change` receives the loaded card, and replace announces only the roles its result changes.
bool CardListNotifier::updateLoadedCard(const std::string &id,
                                        const std::function<Card(const Card &)> &change) {
    if (m_status != Ready) {
        return false;
    }
    const int row = m_items.rowOf(id);
    if (row < 0) {
        return false;
    }
    m_items.replace(row, change(m_items.cards()[static_cast<std::size_t>(row)]));
    announce();
    return true;
}

void CardListNotifier::invalidate() {
    ++m_generation;
    m_answers.ownerGone();
    setFilter(CardFilter{});
    m_items.clear();
    m_offset = 0;
    setHasMore(true);
    setLoadingMore(false);
    setStatus(Loading);
}

// Falls back from title to URL to description. An empty description, like an absent one, leads to
// the fixed default text.
QString reminderTitle(const Card &card) {
    std::string title = card.title;
    if (title.empty()) {
        title = !card.url.empty() ? card.url : card.description.value_or(std::string());
    }
    return title.empty() ? QStringLiteral("Напоминание") : QString::fromStdString(title);
}

} // namespace tavrin
