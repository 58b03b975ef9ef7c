// The operations of the card list that change cards: the backend is asked first, then the list
// is patched in place (single cards) or reloaded (bulk operations).

#include "common/string_lists.h"
#include "data/cards/card_list_notifier.h"
#include "data/cards/card_repository.h"

#include <QPointer>
#include <algorithm>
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

QCoro::Task<> CardListNotifier::moveCardToTrashAsync(QString id) {
    QStringList ids;
    ids.append(std::move(id));
    return moveCardsToTrashAsync(std::move(ids));
}

void CardListNotifier::moveCardToTrash(const QString &id) {
    moveCardToTrashAsync(id);
}

QCoro::Task<> CardListNotifier::moveCardsToTrashAsync(QStringList ids) {
    QPointer<CardListNotifier> self(this);
    std::exception_ptr failure;
    try {
        std::vector<std::string> stdIds = toStdStrings(ids);
        co_await m_repository.softDeleteBookmarks(stdIds);
        if (!self) {
            co_return;
        }
        if (m_status == Ready) {
            const std::set<std::string> trashed(stdIds.begin(), stdIds.end());
            if (m_items.removeIf([&trashed](const Card &card) { return trashed.contains(card.id); }) > 0) {
                announce();
            }
        }
        invalidateCounts();
        invalidateReminders();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && self) {
        setFailed(failure);
    }
}

void CardListNotifier::moveCardsToTrash(const QStringList &ids) {
    moveCardsToTrashAsync(ids);
}

QCoro::Task<> CardListNotifier::saveCardAsync(Card card, FailureReport report) {
    QPointer<CardListNotifier> self(this);
    std::exception_ptr failure;
    try {
        const Card stored = co_await m_repository.updateCard(std::move(card));
        if (!self) {
            co_return;
        }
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
    if (failure && self) {
        setFailed(failure);
    }
}

void CardListNotifier::saveCard(Card card) {
    saveCardAsync(std::move(card));
}

QCoro::Task<> CardListNotifier::toggleFavoriteAsync(QString id) {
    const std::string key = id.toStdString();
    const Card *card = m_status == Ready ? m_items.find(key) : nullptr;
    if (card == nullptr) {
        co_return;
    }
    const bool value = !card->isFavorite;
    QPointer<CardListNotifier> self(this);
    std::exception_ptr failure;
    try {
        co_await m_repository.setFavorite(key, value);
        if (!self) {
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
    if (failure && self) {
        setFailed(failure);
    }
}

void CardListNotifier::toggleFavorite(const QString &id) {
    toggleFavoriteAsync(id);
}

QCoro::Task<> CardListNotifier::moveCardsToCollectionAsync(QStringList ids,
                                                           std::optional<QString> collectionId) {
    QPointer<CardListNotifier> self(this);
    std::exception_ptr failure;
    try {
        std::optional<std::string> target;
        if (collectionId) {
            target = collectionId->toStdString();
        }
        co_await m_repository.bulkMoveBookmarks(toStdStrings(ids), std::move(target));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    if (failure) {
        setFailed(failure);
        co_return;
    }
    co_await reloadCardsAsync();
}

void CardListNotifier::moveCardsToCollection(const QStringList &ids, const QString &collectionId) {
    moveCardsToCollectionAsync(ids,
                               collectionId.isEmpty() ? std::nullopt : std::optional<QString>(collectionId));
}

QCoro::Task<> CardListNotifier::addTagsToCardsAsync(QStringList ids, QStringList tags) {
    QPointer<CardListNotifier> self(this);
    std::exception_ptr failure;
    try {
        co_await m_repository.bulkAddTags(toStdStrings(ids), toStdStrings(tags));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    if (failure) {
        setFailed(failure);
        co_return;
    }
    co_await reloadCardsAsync();
}

void CardListNotifier::addTagsToCards(const QStringList &ids, const QStringList &tags) {
    addTagsToCardsAsync(ids, tags);
}

QCoro::Task<> CardListNotifier::addCardsToFavoritesAsync(QStringList ids) {
    QPointer<CardListNotifier> self(this);
    std::exception_ptr failure;
    try {
        co_await m_repository.bulkSetFavorite(toStdStrings(ids));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    if (failure) {
        setFailed(failure);
        co_return;
    }
    co_await reloadCardsAsync();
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
    ignoringFailure(m_repository.reorderBookmarks(std::move(ids)));
}

QCoro::Task<std::optional<Card>> CardListNotifier::addCardAsync(Card card, FailureReport report) {
    QPointer<CardListNotifier> self(this);
    std::exception_ptr failure;
    std::optional<Card> result;
    try {
        if (m_hooks.prepareNewCard) {
            card = co_await m_hooks.prepareNewCard(std::move(card));
            if (!self) {
                co_return std::nullopt;
            }
        }
        Card stored = co_await m_repository.createCard(std::move(card));
        if (!self) {
            co_return std::nullopt;
        }
        if (m_status == Ready) {
            m_items.insert(0, stored);
            announce();
        }
        invalidateCounts();
        if (m_hooks.afterCardAdded) {
            m_hooks.afterCardAdded(stored);
        }
        result = std::move(stored);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && report == FailureReport::Throw) {
        std::rethrow_exception(failure);
    }
    if (failure && self) {
        setFailed(failure);
    }
    co_return result;
}

QCoro::Task<> CardListNotifier::setReminderAsync(QString id, std::optional<DateTime> time) {
    const std::string key = id.toStdString();
    QPointer<CardListNotifier> self(this);
    std::exception_ptr failure;
    try {
        co_await m_repository.updateRemindAt(key, time);
        if (!self) {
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
            const QString title = reminderTitle(*card);
            const QString body = QString::fromStdString(card->url);
            co_await m_hooks.scheduleReminder(id, title, body, *time);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && self) {
        setFailed(failure);
    }
}

} // namespace tavrin
