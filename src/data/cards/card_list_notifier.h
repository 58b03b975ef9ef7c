#pragma once

// The one card list of the application: the cards of the section the user looks at, loaded page
// by page with a filter and a sort order, and every operation that changes cards as the user sees
// them. Each operation asks the backend first and then patches the list row by row (or reloads it,
// for the bulk operations), so every view on the model follows. Operations never throw: a failure
// turns the list into its error state, which the list pages show with a retry button.
//
// Loads may overlap (a page applies its filter while an older load is still out): every load and
// next-page request carries the generation it started in, and an answer from an older generation
// is dropped, so the list always ends with the result of the latest filter.

#include "data/cards/card_filter.h"
#include "data/cards/card_list_model.h"
#include "data/late_answers.h"
#include "models/card.h"
#include "platform/state/provider.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <exception>
#include <functional>
#include <optional>
#include <unordered_map>

class QQmlEngine;
class QJSEngine;

namespace tavrin {

class CardRepository;

class CardListNotifier : public ProviderBase {
    Q_OBJECT
    QML_NAMED_ELEMENT(CardList)
    QML_SINGLETON
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY statusChanged)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY hasMoreChanged)
    Q_PROPERTY(bool loadingMore READ loadingMore NOTIFY loadingMoreChanged)
    Q_PROPERTY(bool hasActiveFilter READ hasActiveFilter NOTIFY filterChanged)
    Q_PROPERTY(CardListModel *items READ items CONSTANT)

public:
    enum Status { Loading, Ready, Error };
    Q_ENUM(Status)

    // Where a failed single-card write goes: into the list's error state (what the list views
    // show), or back to the caller, leaving the list as it was (a form that keeps what the user
    // typed and shows the failure itself).
    enum class FailureReport { ListError, Throw };

    static constexpr qint64 cardListPageSize = 50;

    // What a write on several cards did: how many the backend changed, how many its rules
    // refused (or were gone), whether it failed otherwise (the list then shows the error), and
    // whether its answer came after another user signed in (nothing is to be told then).
    struct WriteReport {
        int done = 0;
        int refused = 0;
        bool failed = false;
        bool dropped = false;
    };

    // What other features plug into the operations they own a step of.
    struct Hooks {
        // Marks the navigation counts stale after a change of the list.
        std::function<void()> invalidateSectionCounts;
        // Adding a card: the card to store instead of the given one (its auto-tags).
        std::function<QCoro::Task<Card>(Card)> prepareNewCard;
        // Adding a card: work on the stored card that nothing waits for (its archive).
        std::function<void(const Card &)> afterCardAdded;
        // Reminders: the local notification of a card, scheduled under the card's id, and its
        // cancellation.
        std::function<QCoro::Task<>(QString cardId, QString title, QString body, DateTime time)>
            scheduleReminder;
        std::function<QCoro::Task<>(QString cardId)> cancelReminder;
        // Marks the upcoming reminders stale after a write that may change them (a reminder
        // set or cleared, a card edited or trashed).
        std::function<void()> invalidateReminders;
    };

    explicit CardListNotifier(const CardRepository &repository, QObject *parent = nullptr);
    ~CardListNotifier() override;

    // The scope's instance; the scope provides it before QML loads.
    static CardListNotifier *create(QQmlEngine *, QJSEngine *);

    // Features change the hooks they own: read, change one member, set.
    const Hooks &hooks() const noexcept { return m_hooks; }
    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }

    Status status() const noexcept { return m_status; }
    bool holdsData() const noexcept { return m_status == Ready; }
    QString errorText() const { return m_errorText; }
    const std::exception_ptr &error() const noexcept { return m_error; }
    // The error state's text for a screen: describeError of the failure, or `fallback`.
    Q_INVOKABLE QString errorMessage(const QString &fallback) const;

    const CardFilter &filter() const noexcept { return m_filter; }
    bool hasActiveFilter() const { return tavrin::hasActiveFilter(m_filter); }
    qint64 offset() const noexcept { return m_offset; }
    bool hasMore() const noexcept { return m_hasMore; }
    bool loadingMore() const noexcept { return m_loadingMore; }
    CardListModel *items() noexcept { return &m_items; }
    const std::vector<Card> &cards() const noexcept { return m_items.cards(); }

    // Each operation comes twice: the awaitable one for C++ callers and tests (it never throws,
    // except ensureCardLoadedAsync), and a fire-and-forget one for views.

    // A new filter: the list goes back to loading and fetches the first page.
    QCoro::Task<> loadCardsAsync(CardFilter filter = {});
    void loadCards(CardFilter filter = {});
    QCoro::Task<> applyCardFilterAsync(CardFilter filter) { return loadCardsAsync(std::move(filter)); }
    void applyCardFilter(CardFilter filter) { loadCards(std::move(filter)); }
    // Counts first, then the first page of the current filter.
    QCoro::Task<> reloadCardsAsync();
    Q_INVOKABLE void reloadCards();
    // The next page, when the last one was full; a failure only stops further pages.
    QCoro::Task<> loadMoreCardsAsync();
    Q_INVOKABLE void loadMoreCards();
    // Appends the card of `id` when the list holds data but not that card (the card page opened
    // from a link). Throws the read's failure.
    QCoro::Task<> ensureCardLoadedAsync(QString id);

    // A write the backend's rules refuse (in full or in part) leaves the list in its state, patches
    // only the cards that changed and is told through writeRefused; the *Reported forms leave the
    // telling to their caller.
    QCoro::Task<> moveCardToTrashAsync(QString id);
    Q_INVOKABLE void moveCardToTrash(const QString &id);
    QCoro::Task<> moveCardsToTrashAsync(QStringList ids);
    Q_INVOKABLE void moveCardsToTrash(const QStringList &ids);
    QCoro::Task<> saveCardAsync(Card card, FailureReport report = FailureReport::ListError);
    void saveCard(Card card);
    QCoro::Task<> toggleFavoriteAsync(QString id);
    Q_INVOKABLE void toggleFavorite(const QString &id);
    // None (an empty id from QML) takes the cards out of every collection.
    QCoro::Task<> moveCardsToCollectionAsync(QStringList ids, std::optional<QString> collectionId);
    Q_INVOKABLE void moveCardsToCollection(const QStringList &ids, const QString &collectionId);
    QCoro::Task<> addTagsToCardsAsync(QStringList ids, QStringList tags);
    Q_INVOKABLE void addTagsToCards(const QStringList &ids, const QStringList &tags);
    QCoro::Task<> addCardsToFavoritesAsync(QStringList ids);
    Q_INVOKABLE void addCardsToFavorites(const QStringList &ids);
    QCoro::Task<WriteReport> moveCardsToTrashReported(QStringList ids);
    QCoro::Task<WriteReport> moveCardsToCollectionReported(QStringList ids,
                                                           std::optional<QString> collectionId);
    QCoro::Task<WriteReport> addTagsToCardsReported(QStringList ids, QStringList tags);
    QCoro::Task<WriteReport> addCardsToFavoritesReported(QStringList ids);
    // Takes the cards out of the trash once every trash request for them still out has finished
    // (an undo pressed at once must not overtake its delete), then reloads the list. A failure
    // changes nothing; whether they were all restored.
    QCoro::Task<bool> restoreCardsAsync(QStringList ids);
    // The manual drag order: `newIndex` counts positions before the dragged card is taken out.
    // The list changes at once; the backend is told without waiting, and its failure is ignored.
    Q_INVOKABLE void reorderCards(int oldIndex, int newIndex);
    // Stores a new card and puts it first; the stored card, or none when it failed (with
    // FailureReport::Throw the failure is thrown instead).
    QCoro::Task<std::optional<Card>> addCardAsync(Card card, FailureReport report = FailureReport::ListError);
    // Sets (or with none clears) the reminder of a card and its notification.
    QCoro::Task<> setReminderAsync(QString id, std::optional<DateTime> time);

    // Replaces the loaded card of `id` by `change` of it (other features' patches, such as the
    // archive stored after saving). False when the list holds no data or no such card.
    bool updateLoadedCard(const std::string &id, const std::function<Card(const Card &)> &change);

    // Back to the initial state: loading, default filter, no pages (another user signed in).
    void invalidate() override;

signals:
    void statusChanged();
    // A write the backend's rules refused: the sentence to show.
    void writeRefused(const QString &message);
    void hasMoreChanged();
    void loadingMoreChanged();
    void filterChanged();

protected:
    void dispose() override {}

private:
    void setStatus(Status status);
    void setFailed(std::exception_ptr error);
    void setHasMore(bool value);
    void setLoadingMore(bool value);
    void setFilter(CardFilter filter);
    void invalidateCounts() const;
    // Sends a write on several cards, then lets `patch` apply the cards it changed while the list
    // still belongs to the same user.
    QCoro::Task<WriteReport> writeCards(QStringList ids,
                                        std::function<QCoro::Task<>(std::vector<std::string>)> write,
                                        std::function<QCoro::Task<>(std::vector<std::string>)> patch);
    QCoro::Task<> removeTrashed(std::vector<std::string> done);
    QCoro::Task<> reloadAfterWrite(std::vector<std::string> done);
    // A single-card write's failure: a refusal is told, anything else becomes the error state.
    void reportWriteFailure(const std::exception_ptr &failure);
    void invalidateReminders() const;
    // Every change of the list or its state goes out as changed().
    void announce() { emit changed(); }

    const CardRepository &m_repository;
    Hooks m_hooks;
    CardListModel m_items;
    CardFilter m_filter;
    Status m_status = Loading;
    QString m_errorText;
    std::exception_ptr m_error;
    qint64 m_offset = 0;
    bool m_hasMore = true;
    bool m_loadingMore = false;
    // Bumped by every load and reset; answers of an older generation are dropped.
    quint64 m_generation = 0;
    // Writes patch the list only while it belongs to the user they were sent for.
    LateAnswerGuard m_answers;
    // Cards with a trash request still out, and how many requests each.
    std::unordered_map<std::string, int> m_trashing;
};

// The notification title of a card's reminder: its title, else its URL, else its description,
// else "Напоминание".
QString reminderTitle(const Card &card);

} // namespace tavrin
