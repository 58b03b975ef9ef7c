#pragma once

// Data access for table `bookmarks` and the backend procedures on cards. Stateless: each
// operation makes one backend request (the list read repeats it on network failures, and reads
// of every row go in chunks past the backend's row cap) and passes Card values in and out.
// Failures come out as RepositoryError with the operation's own prefix.

#include "data/cards/card_filter.h"
#include "data/retry/network_retry.h"
#include "models/card.h"
#include "models/section_counts.h"

#include <QCoro/QCoroTask>
#include <QSet>
#include <QString>
#include <chrono>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace tavrin {

class BackendClient;

// Cards that share one address, as the backend groups them.
struct DuplicateGroup {
    QString url;
    std::vector<std::string> bookmarkIds;

    bool operator==(const DuplicateGroup &) const = default;
};

// The preview columns a refresh may fill; none leaves the column as it is.
struct PreviewFields {
    std::optional<std::string> title;
    std::optional<std::string> coverImageUrl;
    std::optional<std::string> faviconUrl;
    std::optional<std::string> excerpt;

    bool empty() const { return !title && !coverImageUrl && !faviconUrl && !excerpt; }
    bool operator==(const PreviewFields &) const = default;
};

class CardRepository {
public:
    // `retry` governs the list read; tests shorten or record its waits.
    explicit CardRepository(BackendClient &backend, RetryPolicy retry = {});

    // Live cards matching `filter` in its order. With a limit, rows offset..offset+limit-1;
    // without one, every matching row.
    QCoro::Task<std::vector<Card>> fetchCards(CardFilter filter = {},
                                              std::optional<qint64> offset = std::nullopt,
                                              std::optional<qint64> limit = std::nullopt) const;
    // The whole card (archive included), trashed or not; none when no row has that id.
    QCoro::Task<std::optional<Card>> fetchCard(std::string id) const;
    QCoro::Task<SectionCounts> fetchSectionCounts() const;
    QCoro::Task<std::vector<Card>> fetchTrash() const;
    // The signed-in user's own live cards with a reminder from now on, soonest first.
    QCoro::Task<std::vector<Card>> fetchUpcomingReminders() const;
    // The same from a given local time on (the reminders missed since then, and the upcoming).
    QCoro::Task<std::vector<Card>> fetchRemindersFrom(DateTime from) const;

    // Inserts the card for the signed-in user and returns the stored row.
    QCoro::Task<Card> createCard(Card card) const;
    // Writes the card's editable columns and returns the stored row; fails when the row is gone
    // or not visible.
    QCoro::Task<Card> updateCard(Card card) const;
    QCoro::Task<> setFavorite(std::string id, bool value) const;
    // Stores the archived text, the cache time (now) and, when given, the HTML; without HTML the
    // stored HTML stays.
    QCoro::Task<> cachePage(std::string id, std::string text,
                            std::optional<std::string> html = std::nullopt) const;
    // None clears the reminder.
    QCoro::Task<> updateRemindAt(std::string id, std::optional<DateTime> time) const;

    // The writes that name cards fail with RefusedWrite when the backend's rules let some of
    // them through and not others (or none); it names both kinds. The others were written.
    QCoro::Task<> softDeleteBookmarks(std::vector<std::string> ids) const;
    QCoro::Task<> restoreBookmarks(std::vector<std::string> ids) const;
    QCoro::Task<> permanentDeleteBookmarks(std::vector<std::string> ids) const;
    QCoro::Task<> emptyTrash() const;
    // None takes the cards out of every collection.
    QCoro::Task<> bulkMoveBookmarks(std::vector<std::string> ids,
                                    std::optional<std::string> targetCollectionId) const;
    QCoro::Task<> bulkAddTags(std::vector<std::string> ids, std::vector<std::string> tags) const;
    // Only ever marks as favourite; there is no bulk removal.
    QCoro::Task<> bulkSetFavorite(std::vector<std::string> ids) const;
    // `ids` in the new display order.
    QCoro::Task<> reorderBookmarks(std::vector<std::string> ids) const;

    // Import and export (card_import_export.cpp). Reads of the signed-in user's own live cards
    // go through every row, past the backend's row cap.
    //
    // The addresses of the user's own live cards.
    QCoro::Task<QSet<QString>> fetchOwnUrls() const;
    // The user's own live cards, newest first.
    QCoro::Task<std::vector<Card>> fetchOwnCards() const;
    // Inserts prepared `bookmarks` rows in the given batches, one request each, in order; rows
    // may differ in their keys (absent keys take the column defaults). `progress` hears the
    // number of rows sent after each batch. Returns the number of rows inserted; a failing
    // batch ends the import there, the earlier batches stay.
    QCoro::Task<int> insertImportedRows(std::vector<nlohmann::ordered_json> batches,
                                        std::function<void(int)> progress = {}) const;
    // The same for chat messages, skipping rows whose (user_id, source_id) exists; returns the
    // number of rows actually inserted.
    QCoro::Task<int> insertChatMessages(std::vector<nlohmann::ordered_json> batches,
                                        std::function<void(int)> progress = {}) const;

    // Upkeep of the cards: link checks, the clean-up pages and the preview refresh (card_upkeep.cpp).
    //
    // Stores `status` and the check time (now, local) on those of `ids` that are the signed-in
    // user's own cards, in slices of 100, one after another. A failed slice is sent once more
    // after `retryWait`; a second failure ends the write ("Failed to update link statuses: "),
    // the slices before stay. Answers how many cards took the status (the others were refused or
    // are gone).
    QCoro::Task<int> writeLinkStatuses(std::vector<std::string> ids, int status,
                                       std::chrono::milliseconds retryWait = std::chrono::seconds(2)) const;
    // The user's own live cards that the backend finds broken in `checkMode` ("standard",
    // "strict", "basic"), in its order.
    QCoro::Task<std::vector<Card>> fetchBrokenCards(QString checkMode) const;
    // Groups of the user's own live cards that share an address, in the backend's order; ids
    // oldest first. The backend client's failure passes unwrapped.
    QCoro::Task<std::vector<DuplicateGroup>> fetchDuplicateGroups() const;
    // The user's own live cards that are not notes, newest first (every row).
    QCoro::Task<std::vector<Card>> fetchOwnCardsWithoutNotes() const;
    // Writes only the given preview columns of the card; nothing when none is given. Fails with
    // RefusedWrite ("Failed to update preview: ") when the row was not written.
    QCoro::Task<> updatePreviewFields(std::string id, PreviewFields fields) const;

private:
    QCoro::Task<> callProcedure(QString name, nlohmann::ordered_json args, std::string failurePrefix) const;
    // A procedure on the cards of `ids` (sent as bookmark_ids with `args`) that answers the ids
    // it let through.
    QCoro::Task<> callCardProcedure(QString name, std::vector<std::string> ids, nlohmann::ordered_json args,
                                    std::string failurePrefix) const;
    QCoro::Task<> updateColumns(std::string id, nlohmann::ordered_json values,
                                std::string failurePrefix) const;

    BackendClient &m_backend;
    RetryPolicy m_retry;
};

// The counts of one pass over rows of is_favorite, collection_id and type: every row adds to the
// total, to `unsorted` or its collection, to `notes` when its type is "note", and to `favorites`
// only when is_favorite is exactly true.
SectionCounts countSections(const nlohmann::ordered_json &rows);

// Each row read as a card; one bad row fails the whole list.
std::vector<Card> cardsFromRows(const nlohmann::ordered_json &rows);

} // namespace tavrin
