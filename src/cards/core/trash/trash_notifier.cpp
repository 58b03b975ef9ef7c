/*
 * Keeps the loaded trash list, its status and the side-panel count, and sends restore, permanent
 * delete and empty-trash writes to the repository. Every load and write takes a ticket from
 * m_answers before it awaits. When the answer arrives and its ticket is no longer current (a later
 * load, invalidate, or a purge), the answer is dropped without touching anything shown. A
 * successful write patches m_items through removeIds instead of reloading. A failure goes through
 * setFailed, which shows the error and hides the count.
 */
#include "cards/core/trash/trash_notifier.h"

#include "common/string_lists.h"
#include "data/cards/card_repository.h"
#include "data/refused_write.h"
#include "data/repository_error.h"
#include "platform/state/provider_scope.h"

#include <QJSEngine>
#include <QPointer>
#include <set>

namespace tavrin {

TrashNotifier::TrashNotifier(const CardRepository &repository, std::function<void()> invalidateCounts,
                             QObject *parent)
    : ProviderBase(Lifetime::KeepAlive, parent)
    , m_repository(repository)
    , m_invalidateCounts(std::move(invalidateCounts)) {
    // Both row-count changes and whole-model resets are forwarded as countChanged, so the QML
    // count re-reads after clear() and reset() as well.
    connect(&m_items, &CardListModel::countChanged, this, &TrashNotifier::countChanged);
    connect(&m_items, &QAbstractItemModel::modelReset, this, &TrashNotifier::countChanged);
}

TrashNotifier::~TrashNotifier() = default;

TrashNotifier *TrashNotifier::create(QQmlEngine *, QJSEngine *) {
    // Returns the scope's shared instance rather than making a new one. CppOwnership keeps the QML
    // engine from deleting it when script references drop.
    auto *instance = ProviderScope::current() ? ProviderScope::current()->get<TrashNotifier>() : nullptr;
    Q_ASSERT_X(instance, "Trash", "the application scope provides the trash before QML loads");
    QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
    return instance;
}

QStringList TrashNotifier::trashIdsAmong(const QStringList &ids) const {
    QStringList kept;
    // Outside Ready the rows may be stale, because setFailed keeps them, so no id qualifies.
    // Example: with "a" and "b" loaded, ["a","z","a","b"] gives ["a","b"], since unknown ids and
    // repeats are dropped.
    if (m_status != Ready) {
        return kept;
    }
    for (const QString &id : ids) {
        if (m_items.rowOf(id.toStdString()) >= 0 && !kept.contains(id)) {
            kept.append(id);
        }
    }
    return kept;
}

QStringList TrashNotifier::allIds() const {
    QStringList ids;
    if (m_status != Ready) {
        return ids;
    }
    for (const Card &card : m_items.cards()) {
        ids.append(QString::fromStdString(card.id));
    }
    return ids;
}

void TrashNotifier::setStatus(Status status) {
    // Any status other than Error drops the stored error, so errorText() is empty while Loading or
    // Ready.
    if (status != Error) {
        m_error = nullptr;
        m_errorText.clear();
    }
    m_status = status;
    emit statusChanged();
    emit changed();
}

void TrashNotifier::setFailed(std::exception_ptr error) {
    m_error = error;
    m_errorText = QString::fromStdString(tavrin::errorText(error));
    m_status = Error;
    // The rows stay in m_items, but the status becomes Error, which makes trashIdsAmong, allIds
    // and removeIds ignore them.
    setShownCount(std::nullopt);
    emit statusChanged();
    emit changed();
}

void TrashNotifier::setShownCount(std::optional<int> count) {
    // nullopt and 0 compare unequal, so a purge that sets 0 after an unknown count still signals.
    if (count != m_shownCount) {
        m_shownCount = count;
        emit shownCountChanged();
    }
}

void TrashNotifier::removeIds(const QStringList &ids) {
    if (m_status != Ready) {
        return;
    }
    const std::vector<std::string> keys = toStdStrings(ids);
    const std::set<std::string> gone(keys.begin(), keys.end());
    // The count and changed are emitted only when at least one row actually left.
    if (m_items.removeIf([&gone](const Card &card) { return gone.contains(card.id); }) > 0) {
        setShownCount(m_items.count());
        emit changed();
    }
}

QCoro::Task<> TrashNotifier::loadTrashAsync() {
    // Taking a new load ticket makes any earlier load's answer stale before this one clears the
    // list.
    const LateAnswerGuard::Ticket ticket = m_answers.load();
    m_items.clear();
    setStatus(Loading);
    std::exception_ptr failure;
    try {
        std::vector<Card> cards = co_await m_repository.fetchTrash();
        // A stale answer, from a newer load or another owner, leaves the list and status as they
        // are.
        if (!ticket.current()) {
            co_return;
        }
        m_items.reset(std::move(cards));
        setShownCount(m_items.count());
        setStatus(Ready);
    } catch (...) {
        failure = std::current_exception();
    }
    // Failures are also dropped when the ticket went stale meanwhile.
    if (failure && ticket.current()) {
        setFailed(failure);
    }
}

void TrashNotifier::loadTrash() {
    // The task is not awaited; its result only shows up through the status signals.
    loadTrashAsync();
}

QCoro::Task<TrashNotifier::Outcome> TrashNotifier::awaitWrite(QCoro::Task<> write, QStringList *done) {
    // Another user's trash, or none: nothing of this answer applies any more.
    const LateAnswerGuard::Ticket ticket = m_answers.write();
    std::exception_ptr failure;
    try {
        co_await std::move(write);
    } catch (const RefusedWrite &refusal) {
        failure = std::current_exception();
        if (done != nullptr) {
            *done = toQStringList(refusal.done());
        }
    } catch (...) {
        failure = std::current_exception();
        if (done != nullptr) {
            // For any other failure nothing is known to have changed, so no id is removed.
            done->clear();
        }
    }
    if (!ticket.current()) {
        co_return Outcome::Gone;
    }
    if (failure) {
        if (done != nullptr) {
            // This must run before setFailed, because removeIds does nothing once the status is
            // Error. Example: if a, b and c are refused except a, then a leaves the list and the
            // error shows.
            removeIds(*done);
        }
        setFailed(failure);
    }
    co_return failure ? Outcome::Failed : Outcome::Done;
}

QCoro::Task<TrashNotifier::Outcome> TrashNotifier::restoreTrashedCardsAsync(QStringList ids) {
    return writeTrashedCards(std::move(ids), TrashWrite::Restore);
}

QCoro::Task<TrashNotifier::Outcome> TrashNotifier::deleteTrashedCardsAsync(QStringList ids) {
    return writeTrashedCards(std::move(ids), TrashWrite::Delete);
}

QCoro::Task<TrashNotifier::Outcome> TrashNotifier::writeTrashedCards(QStringList ids, TrashWrite write) {
    // Ids of live cards, for example from a selection made on a card list, never reach the
    // repository: with none in the trash the result is Nothing and no write is sent.
    const QStringList acted = trashIdsAmong(ids);
    if (acted.isEmpty()) {
        co_return Outcome::Nothing;
    }
    const bool restore = write == TrashWrite::Restore;
    QCoro::Task<> writing = restore ? m_repository.restoreBookmarks(toStdStrings(acted))
                                    : m_repository.permanentDeleteBookmarks(toStdStrings(acted));
    // The cards the backend did change leave the list even when it refused others.
    QStringList done = acted;
    const Outcome outcome = co_await awaitWrite(std::move(writing), &done);
    if (outcome == Outcome::Done) {
        removeIds(acted);
        // Restored cards count in the sections again; deleted ones were counted nowhere.
        if (restore && m_invalidateCounts) {
            m_invalidateCounts();
        }
    }
    co_return outcome;
}

QCoro::Task<TrashNotifier::Outcome> TrashNotifier::purgeTrashAsync() {
    QCoro::Task<> writing = m_repository.emptyTrash();
    // No `done` is passed, so a failed purge removes nothing locally.
    const Outcome outcome = co_await awaitWrite(std::move(writing));
    if (outcome != Outcome::Done) {
        co_return outcome;
    }
    // A load still out would bring back what was just deleted.
    m_answers.load();
    // The list is emptied locally instead of refetched, and the count becomes 0 rather than
    // unknown.
    m_items.clear();
    setShownCount(0);
    setStatus(Ready);
    co_return Outcome::Done;
}

void TrashNotifier::invalidate() {
    // Retires the tickets of every outstanding load and write, so their answers come back as Gone.
    m_answers.ownerGone();
    m_items.clear();
    setShownCount(std::nullopt);
    setStatus(Loading);
}

} // namespace tavrin
