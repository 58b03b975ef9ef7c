// The operations of the card list that change cards: the backend is asked first, then the list
// is patched in place (single cards) or reloaded (bulk operations), for the cards the backend
// changed and only while the list still belongs to the user the write was sent for.

#include "common/describe_error.h"
#include "common/string_lists.h"
#include "data/cards/card_list_notifier.h"
#include "data/cards/card_repository.h"
#include "data/refused_write.h"

#include <QCoro/QCoroTimer>
#include <QPointer>
#include <algorithm>
#include <chrono>
#include <set>

namespace tavrin {

namespace {

// A request whose outcome nobody waits for; its failure is deliberately dropped.
QCoro::Task<> ignoringFailure(QCoro::Task<> task) {
    try {
        co_await std::move(task);
    } catch (...) {
    }
}

} // namespace

// The bulk writes share this path: write is awaited with every id, and patch gets only the ids the
// backend reports done. The report counts done and refused ids and says whether the answer was
// dropped or the write failed outright. Only an outright failure reaches setFailed; telling a
// refusal is left to the caller.
QCoro::Task<CardListNotifier::WriteReport>
CardListNotifier::writeCards(QStringList ids, std::function<QCoro::Task<>(std::vector<std::string>)> write,
                             std::function<QCoro::Task<>(std::vector<std::string>)> patch) {
    // The ticket is taken before the request goes out, so a reload or a user switch while it is
    // out makes the answer stale.
    const LateAnswerGuard::Ticket ticket = m_answers.write();
    std::vector<std::string> named = toStdStrings(ids);
    std::vector<std::string> done;
    WriteReport report;
    std::exception_ptr failure;
    try {
        co_await write(named);
        // A full success counts every id that was asked for as done.
        done = named;
    } catch (const RefusedWrite &refusal) {
        // A partial refusal is not a failure, and its done ids still get patched: five ids with
        // two refused give done 3 and refused 2.
        done = refusal.done();
        report.refused = static_cast<int>(refusal.refused().size());
    } catch (...) {
        failure = std::current_exception();
    }
    report.done = static_cast<int>(done.size());
    // Another user's list, or no list at all: nothing of this answer applies any more, and
    // nobody is told about it.
    if (!ticket.current()) {
        report.dropped = true;
        co_return report;
    }
    if (failure) {
        report.failed = true;
        setFailed(failure);
        co_return report;
    }
    // When every id was refused, nothing is patched, so no reload starts for it.
    if (!done.empty()) {
        co_await patch(std::move(done));
    }
    co_return report;
}

void CardListNotifier::reportWriteFailure(const std::exception_ptr &failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const RefusedWrite &refusal) {
        const auto refused = static_cast<int>(refusal.refused().size());
        // A refusal becomes a writeRefused message counting refused out of refused plus done; any
        // other failure puts the list into its failed state.
        emit writeRefused(refusedCardsMessage(refused, refused + static_cast<int>(refusal.done().size())));
    } catch (...) {
        setFailed(failure);
    }
}

namespace {

// The fire-and-forget forms tell a refusal themselves.
QCoro::Task<> tellingRefusals(QPointer<CardListNotifier> list,
                              QCoro::Task<CardListNotifier::WriteReport> write) {
    const CardListNotifier::WriteReport report = co_await std::move(write);
    // The notifier may be destroyed while the write is out, hence the QPointer check. A dropped
    // report belongs to a list that no longer applies, so its refusal is not told.
    if (list && !report.dropped && report.refused > 0) {
        emit list->writeRefused(refusedCardsMessage(report.refused, report.refused + report.done));
    }
}

} // namespace

// Trashing one card takes the bulk path with a single id, so it gets the same trash counting and
// refusal message.
QCoro::Task<> CardListNotifier::moveCardToTrashAsync(QString id) {
    QStringList ids;
    ids.append(std::move(id));
    return moveCardsToTrashAsync(std::move(ids));
}

// The task is started and not awaited; its outcome shows only through the list's signals.
void CardListNotifier::moveCardToTrash(const QString &id) {
    moveCardToTrashAsync(id);
}

QCoro::Task<CardListNotifier::WriteReport> CardListNotifier::moveCardsToTrashReported(QStringList ids) {
    const std::vector<std::string> keys = toStdStrings(ids);
    for (const std::string &key : keys) {
        // m_trashing counts in-flight trash requests per id, so restoreCardsAsync can wait for a
        // card's trash to settle. It is a count because the same card can be in two trash requests
        // at once.
        ++m_trashing[key];
    }
    QPointer<CardListNotifier> self(this);
    std::function<QCoro::Task<>(std::vector<std::string>)> write = [this](std::vector<std::string> named) {
        return m_repository.softDeleteBookmarks(std::move(named));
    };
    std::function<QCoro::Task<>(std::vector<std::string>)> patch = [this](std::vector<std::string> done) {
        return removeTrashed(std::move(done));
    };
    const WriteReport report = co_await writeCards(std::move(ids), std::move(write), std::move(patch));
    // Once the notifier is gone, m_trashing is gone with it and must not be touched.
    if (self) {
        for (const std::string &key : keys) {
            // Each request takes back exactly its own counts, and an entry is erased at zero so
            // that restoreCardsAsync sees the id as no longer trashing.
            if (const auto held = m_trashing.find(key); held != m_trashing.end() && --held->second <= 0) {
                m_trashing.erase(held);
            }
        }
    }
    co_return report;
}

QCoro::Task<> CardListNotifier::removeTrashed(std::vector<std::string> done) {
    // The list is patched only while it holds data, but counts and reminders are invalidated in
    // every case.
    if (m_status == Ready) {
        const std::set<std::string> trashed(done.begin(), done.end());
        if (m_items.removeIf([&trashed](const Card &card) { return trashed.contains(card.id); }) > 0) {
            announce();
        }
    }
    invalidateCounts();
    invalidateReminders();
    co_return;
}

QCoro::Task<> CardListNotifier::moveCardsToTrashAsync(QStringList ids) {
    co_await tellingRefusals(this, moveCardsToTrashReported(std::move(ids)));
}

void CardListNotifier::moveCardsToTrash(const QStringList &ids) {
    moveCardsToTrashAsync(ids);
}

QCoro::Task<bool> CardListNotifier::restoreCardsAsync(QStringList ids) {
    // An undo belongs to the user who trashed: after a switch it does nothing.
    const LateAnswerGuard::Ticket ticket = m_answers.write();
    const auto stillTrashing = [this, &ids] {
        return std::any_of(ids.begin(), ids.end(),
                           [this](const QString &id) { return m_trashing.contains(id.toStdString()); });
    };
    const QPointer<CardListNotifier> alive(this);
    // The restore is held back until every trash request for these ids has settled, so it reaches
    // the backend after the trash it undoes.
    while (ticket.current() && stillTrashing()) {
        // Polled rather than awaited as a signal: QCoro 0.8 resumes a signal's awaiter once per
        // queued emission, so two trash requests settling together resumed a finished frame.
        co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        // The notifier can be destroyed during a sleep, and its members can't be read after that.
        if (!alive) {
            co_return false;
        }
    }
    if (!ticket.current()) {
        co_return false;
    }
    bool restored = false;
    try {
        co_await m_repository.restoreBookmarks(toStdStrings(ids));
        restored = true;
    } catch (...) {
        // The cards stay in the trash, where the user finds them.
    }
    // Returns whether the backend restored the cards; the reload runs only while the ticket is
    // still current.
    if (restored && ticket.current()) {
        co_await reloadCardsAsync();
    }
    co_return restored;
}

// report chooses where a failure goes. Throw rethrows it to the awaiting caller whatever the
// ticket; otherwise it reaches setFailed only while the ticket is current, and a stale one drops
// it.
QCoro::Task<> CardListNotifier::saveCardAsync(Card card, FailureReport report) {
    const LateAnswerGuard::Ticket ticket = m_answers.write();
    std::exception_ptr failure;
    try {
        const Card stored = co_await m_repository.updateCard(std::move(card));
        if (!ticket.current()) {
            co_return;
        }
        // announce runs only when replaceAll reports a change, so saving a card that isn't in this
        // list emits nothing.
        if (m_status == Ready && m_items.replaceAll(stored) > 0) {
            announce();
        }
        invalidateCounts();
        invalidateReminders();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && report == FailureReport::Throw) {
        std::rethrow_exception(failure);
    }
    if (failure && ticket.current()) {
        setFailed(failure);
    }
}

void CardListNotifier::saveCard(Card card) {
    saveCardAsync(std::move(card));
}

QCoro::Task<> CardListNotifier::toggleFavoriteAsync(QString id) {
    const std::string key = id.toStdString();
    // The new value is the opposite of the loaded card's flag, so a card that isn't in a ready
    // list can't be toggled and nothing is sent.
    const Card *card = m_status == Ready ? m_items.find(key) : nullptr;
    if (card == nullptr) {
        co_return;
    }
    const bool value = !card->isFavorite;
    const LateAnswerGuard::Ticket ticket = m_answers.write();
    std::exception_ptr failure;
    try {
        co_await m_repository.setFavorite(key, value);
        if (!ticket.current()) {
            co_return;
        }
        // The list as it is now: it may have changed while the backend answered.
        if (updateLoadedCard(
                key, [value](const Card &held) { return copyCardWith(held, {.isFavorite = value}); }) &&
            m_filter.isFavorite == true) {
            // In the favourites section a card taken out of favourites leaves the list at once.
            m_items.removeIf([](const Card &held) { return !held.isFavorite; });
            announce();
        }
        invalidateCounts();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && ticket.current()) {
        // Failures go through reportWriteFailure, so a refusal reaches the user as a message
        // instead of failing the whole list.
        reportWriteFailure(failure);
    }
}

void CardListNotifier::toggleFavorite(const QString &id) {
    toggleFavoriteAsync(id);
}

// The done ids are ignored: moves, tag additions and favourites reload the whole list rather than
// patching it.
QCoro::Task<> CardListNotifier::reloadAfterWrite(std::vector<std::string>) {
    co_await reloadCardsAsync();
}

QCoro::Task<CardListNotifier::WriteReport>
CardListNotifier::moveCardsToCollectionReported(QStringList ids, std::optional<QString> collectionId) {
    std::optional<std::string> target;
    // No collection id is passed on as no target for bulkMoveBookmarks.
    if (collectionId) {
        target = collectionId->toStdString();
    }
    std::function<QCoro::Task<>(std::vector<std::string>)> write = [this,
                                                                    target](std::vector<std::string> named) {
        return m_repository.bulkMoveBookmarks(std::move(named), target);
    };
    std::function<QCoro::Task<>(std::vector<std::string>)> patch = [this](std::vector<std::string> done) {
        return reloadAfterWrite(std::move(done));
    };
    const WriteReport report = co_await writeCards(std::move(ids), std::move(write), std::move(patch));
    co_return report;
}

QCoro::Task<> CardListNotifier::moveCardsToCollectionAsync(QStringList ids,
                                                           std::optional<QString> collectionId) {
    co_await tellingRefusals(this, moveCardsToCollectionReported(std::move(ids), std::move(collectionId)));
}

void CardListNotifier::moveCardsToCollection(const QStringList &ids, const QString &collectionId) {
    // An empty collection id is turned into none before the move.
    moveCardsToCollectionAsync(ids,
                               collectionId.isEmpty() ? std::nullopt : std::optional<QString>(collectionId));
}

QCoro::Task<CardListNotifier::WriteReport> CardListNotifier::addTagsToCardsReported(QStringList ids,
                                                                                    QStringList tags) {
    // The tags are converted once, when the lambda is made, and reused by the write.
    std::function<QCoro::Task<>(std::vector<std::string>)> write =
        [this, wanted = toStdStrings(tags)](std::vector<std::string> named) {
            return m_repository.bulkAddTags(std::move(named), wanted);
        };
    std::function<QCoro::Task<>(std::vector<std::string>)> patch = [this](std::vector<std::string> done) {
        return reloadAfterWrite(std::move(done));
    };
    const WriteReport report = co_await writeCards(std::move(ids), std::move(write), std::move(patch));
    co_return report;
}

QCoro::Task<> CardListNotifier::addTagsToCardsAsync(QStringList ids, QStringList tags) {
    co_await tellingRefusals(this, addTagsToCardsReported(std::move(ids), std::move(tags)));
}

void CardListNotifier::addTagsToCards(const QStringList &ids, const QStringList &tags) {
    addTagsToCardsAsync(ids, tags);
}

QCoro::Task<CardListNotifier::WriteReport> CardListNotifier::addCardsToFavoritesReported(QStringList ids) {
    std::function<QCoro::Task<>(std::vector<std::string>)> write = [this](std::vector<std::string> named) {
        return m_repository.bulkSetFavorite(std::move(named));
    };
    std::function<QCoro::Task<>(std::vector<std::string>)> patch = [this](std::vector<std::string> done) {
        return reloadAfterWrite(std::move(done));
    };
    const WriteReport report = co_await writeCards(std::move(ids), std::move(write), std::move(patch));
    co_return report;
}

QCoro::Task<> CardListNotifier::addCardsToFavoritesAsync(QStringList ids) {
    co_await tellingRefusals(this, addCardsToFavoritesReported(std::move(ids)));
}

void CardListNotifier::addCardsToFavorites(const QStringList &ids) {
    addCardsToFavoritesAsync(ids);
}

void CardListNotifier::reorderCards(int oldIndex, int newIndex) {
    // Indices outside the list (a drag that raced a reload) change nothing.
    if (m_status != Ready || oldIndex < 0 || oldIndex >= m_items.count() || newIndex < 0 ||
        newIndex > m_items.count()) {
        return;
    }
    if (m_items.move(oldIndex, newIndex)) {
        announce();
    }
    std::vector<std::string> ids;
    ids.reserve(m_items.cards().size());
    for (const Card &card : m_items.cards()) {
        ids.push_back(card.id);
    }
    // The whole new order is sent, not just the moved card. A failed save is dropped, so the local
    // order stays even if the backend kept the old one.
    ignoringFailure(m_repository.reorderBookmarks(std::move(ids)));
}

QCoro::Task<std::optional<Card>> CardListNotifier::addCardAsync(Card card, FailureReport report) {
    const LateAnswerGuard::Ticket ticket = m_answers.write();
    std::exception_ptr failure;
    std::optional<Card> result;
    try {
        // prepareNewCard may rewrite the card before it is stored. A ticket gone stale during
        // either await returns none and leaves the list untouched.
        if (m_hooks.prepareNewCard) {
            card = co_await m_hooks.prepareNewCard(std::move(card));
            if (!ticket.current()) {
                co_return std::nullopt;
            }
        }
        Card stored = co_await m_repository.createCard(std::move(card));
        if (!ticket.current()) {
            co_return std::nullopt;
        }
        if (m_status == Ready) {
            // New cards go to the top of a ready list.
            m_items.insert(0, stored);
            announce();
        }
        invalidateCounts();
        if (m_hooks.afterCardAdded) {
            // afterCardAdded sees the stored card, not the one that was sent.
            m_hooks.afterCardAdded(stored);
        }
        result = std::move(stored);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && report == FailureReport::Throw) {
        std::rethrow_exception(failure);
    }
    if (failure && ticket.current()) {
        setFailed(failure);
    }
    co_return result;
}

// No time clears the reminder: the card loses remindAt and cancelReminder runs. A time schedules
// one with the card's title and url, but only when the card is in a ready list.
QCoro::Task<> CardListNotifier::setReminderAsync(QString id, std::optional<DateTime> time) {
    const std::string key = id.toStdString();
    const LateAnswerGuard::Ticket ticket = m_answers.write();
    std::exception_ptr failure;
    try {
        co_await m_repository.updateRemindAt(key, time);
        if (!ticket.current()) {
            co_return;
        }
        updateLoadedCard(key, [&time](const Card &held) {
            return time ? copyCardWith(held, {.remindAt = *time}) : copyCardWithoutReminder(held);
        });
        invalidateReminders();
        if (!time) {
            if (m_hooks.cancelReminder) {
                co_await m_hooks.cancelReminder(id);
            }
        } else if (const Card *card = m_status == Ready ? m_items.find(key) : nullptr;
                   card != nullptr && m_hooks.scheduleReminder) {
            // The card is read after updateLoadedCard, so the title comes from the list as it is
            // now.
            const QString title = reminderTitle(*card);
            const QString body = QString::fromStdString(card->url);
            co_await m_hooks.scheduleReminder(id, title, body, *time);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && ticket.current()) {
        reportWriteFailure(failure);
    }
}

} // namespace tavrin
