/*
 * Implements CardRepository by pairing the request builders of the query functions with execution
 * and parsing. Reads go through readAllRows, or through one retried request for a single page, and
 * rows become Card values through cardsFromRows or cardFromJson. Single-row writes go through
 * writeNamedRow. The procedures on several cards add bookmark_ids to their arguments and compare
 * the backend's answer with the ids sent. Each operation rethrows failures with its own prefix, so
 * callers can tell which operation failed.
 */
#include "data/cards/card_repository.h"

#include "data/all_rows.h"
#include "data/cards/card_queries.h"
#include "data/refused_write.h"
#include "data/repository_error.h"
#include "platform/backend/backend_client.h"

#include <stdexcept>

namespace tavrin {

namespace {

using Json = nlohmann::ordered_json;

const QString kBookmarks = QStringLiteral("bookmarks");

// Used for both card ids and tags, since both go out as a JSON array of strings. An empty vector
// gives an empty array, not null.
Json idArray(const std::vector<std::string> &ids) {
    Json array = Json::array();
    for (const std::string &id : ids) {
        array.push_back(id);
    }
    return array;
}

// Gives null when nobody is signed in, so the insert sends an explicit null user_id instead of
// leaving the key out.
Json signedInUserId(const BackendClient &backend) {
    const std::optional<AuthUser> user = backend.auth().currentUser();
    return user ? Json(user->id.toStdString()) : Json(nullptr);
}

} // namespace

// Throws on an answer that is not an array, or a row that is not an object, instead of skipping
// it. A malformed read therefore never yields partial counts.
SectionCounts countSections(const Json &rows) {
    if (!rows.is_array()) {
        throw std::runtime_error("the counts read did not answer with a list");
    }
    SectionCounts counts;
    for (const Json &row : rows) {
        if (!row.is_object()) {
            throw std::runtime_error("a counts row is not an object");
        }
        ++counts.total;
        const auto collection = row.find("collection_id");
        // A missing key counts as unsorted, the same as null, and a collection id of any other
        // JSON type aborts the count. For example, rows with null, "a" and "a" give total 3,
        // unsorted 1 and perCollection["a"] 2.
        if (collection == row.end() || collection->is_null()) {
            ++counts.unsorted;
        } else if (collection->is_string()) {
            ++counts.perCollection[collection->get<std::string>()];
        } else {
            throw std::runtime_error("a counts row has a collection_id that is not a text");
        }
        // Type and favourite are tolerant, unlike collection_id: a missing or mistyped value
        // simply does not count.
        if (const auto type = row.find("type"); type != row.end() && type->is_string() && *type == "note") {
            ++counts.notes;
        }
        if (const auto favorite = row.find("is_favorite");
            favorite != row.end() && favorite->is_boolean() && favorite->get<bool>()) {
            ++counts.favorites;
        }
    }
    return counts;
}

std::vector<Card> cardsFromRows(const Json &rows) {
    if (!rows.is_array()) {
        throw std::runtime_error("the card read did not answer with a list");
    }
    std::vector<Card> cards;
    // Reserves for every row, since each row becomes one card or the whole call throws.
    cards.reserve(rows.size());
    for (const Json &row : rows) {
        cards.push_back(cardFromJson(row));
    }
    return cards;
}

CardRepository::CardRepository(BackendClient &backend, RetryPolicy retry)
    : m_backend(backend)
    , m_retry(std::move(retry)) {}

QCoro::Task<std::vector<Card>> CardRepository::fetchCards(CardFilter filter, std::optional<qint64> offset,
                                                          std::optional<qint64> limit) const {
    try {
        RestBuilder request = cardsRead(m_backend, filter);
        Json rows;
        // With a limit, one request for the page is sent and retried on network failures under
        // m_retry. Without a limit, readAllRows reads every matching row under the same policy. An
        // offset given without a limit is ignored.
        if (limit) {
            request.offset(offset.value_or(0)).limit(*limit);
            // The builder is captured by value, so the attempt function owns its request for as
            // many calls as withNetworkRetry makes.
            std::function<QCoro::Task<Json>()> attempt = [request] { return request.execute(); };
            rows = co_await withNetworkRetry<Json>(std::move(attempt), m_retry);
        } else {
            rows = co_await readAllRows(request, m_retry);
        }
        co_return cardsFromRows(rows);
    } catch (...) {
        rethrowWithPrefix("Failed to fetch bookmarks: ");
    }
}

QCoro::Task<std::optional<Card>> CardRepository::fetchCard(std::string id) const {
    try {
        const RestBuilder request = cardRead(m_backend, QString::fromStdString(id));
        // maybeSingle gives none when no row matches. That becomes an empty optional here, not an
        // error.
        const std::optional<Json> row = co_await request.maybeSingle();
        if (!row) {
            co_return std::nullopt;
        }
        co_return cardFromJson(*row);
    } catch (...) {
        rethrowWithPrefix("Failed to fetch bookmark: ");
    }
}

QCoro::Task<SectionCounts> CardRepository::fetchSectionCounts() const {
    try {
        // Unlike fetchCards, this read passes no retry policy to readAllRows, and neither do the
        // trash and reminder reads.
        const Json rows = co_await readAllRows(sectionCountsRead(m_backend));
        co_return countSections(rows);
    } catch (...) {
        rethrowWithPrefix("Failed to fetch counts: ");
    }
}

QCoro::Task<std::vector<Card>> CardRepository::fetchTrash() const {
    try {
        const Json rows = co_await readAllRows(trashRead(m_backend));
        co_return cardsFromRows(rows);
    } catch (...) {
        rethrowWithPrefix("Failed to fetch trash: ");
    }
}

QCoro::Task<std::vector<Card>> CardRepository::fetchUpcomingReminders() const {
    // The clock is read at the call, so the window starts when the task is created, not when it is
    // awaited.
    return fetchRemindersFrom(DateTime::nowLocal());
}

QCoro::Task<std::vector<Card>> CardRepository::fetchRemindersFrom(DateTime from) const {
    try {
        const std::optional<AuthUser> user = m_backend.auth().currentUser();
        // When nobody is signed in, the result is an empty list and no request is sent, since the
        // query filters by user id.
        if (!user) {
            co_return std::vector<Card>{};
        }
        const Json rows = co_await readAllRows(upcomingRemindersRead(m_backend, from, user->id));
        co_return cardsFromRows(rows);
    } catch (...) {
        rethrowWithPrefix("Failed to fetch upcoming reminders: ");
    }
}

QCoro::Task<Card> CardRepository::createCard(Card card) const {
    try {
        Json row = cardToWriteJson(card);
        // Set after cardToWriteJson, so it replaces any user_id that the write JSON already holds.
        row["user_id"] = signedInUserId(m_backend);
        RestBuilder request = m_backend.from(kBookmarks);
        request.insert(std::move(row)).select(QStringLiteral("*"));
        // single() expects exactly one returned row, and select * makes the insert answer with the
        // stored row.
        const Json stored = co_await request.single();
        co_return cardFromJson(stored);
    } catch (...) {
        rethrowWithPrefix("Failed to create bookmark: ");
    }
}

QCoro::Task<Card> CardRepository::updateCard(Card card) const {
    // The prefix is kept in a local because writeNamedRow, which is called outside the try,
    // receives it too. The parse below reuses the same text.
    const std::string prefix = "Failed to update bookmark: ";
    RestBuilder request = m_backend.from(kBookmarks);
    request.update(cardToWriteJson(card)).eq(QStringLiteral("id"), QString::fromStdString(card.id));
    const Json stored = co_await writeNamedRow(std::move(request), card.id, prefix, QStringLiteral("*"));
    try {
        co_return cardFromJson(stored);
    } catch (...) {
        rethrowWithPrefix(prefix);
    }
}

// Shared by the single-card column writes. writeNamedRow is given the prefix, so no try block
// wraps it here.
QCoro::Task<> CardRepository::updateColumns(std::string id, Json values, std::string failurePrefix) const {
    RestBuilder request = m_backend.from(kBookmarks);
    request.update(std::move(values)).eq(QStringLiteral("id"), QString::fromStdString(id));
    co_await writeNamedRow(std::move(request), std::move(id), std::move(failurePrefix));
}

QCoro::Task<> CardRepository::setFavorite(std::string id, bool value) const {
    return updateColumns(std::move(id), Json{{"is_favorite", value}}, "Failed to toggle favorite: ");
}

QCoro::Task<> CardRepository::cachePage(std::string id, std::string text,
                                        std::optional<std::string> html) const {
    Json values = Json::object();
    // cached_at is written on every call, but cached_html only when html is given. A text-only
    // cache therefore keeps the stored HTML.
    values["full_text"] = std::move(text);
    values["cached_at"] = formatDateTime(DateTime::nowLocal());
    if (html) {
        values["cached_html"] = std::move(*html);
    }
    return updateColumns(std::move(id), std::move(values), "Failed to cache page: ");
}

QCoro::Task<> CardRepository::updateRemindAt(std::string id, std::optional<DateTime> time) const {
    Json values = Json::object();
    // The time is converted to local time before formatting, matching how the reminder read
    // compares it. None writes null, which clears the reminder.
    values["remind_at"] = time ? Json(formatDateTime(time->toLocal())) : Json(nullptr);
    return updateColumns(std::move(id), std::move(values), "Failed to set reminder: ");
}

QCoro::Task<> CardRepository::callProcedure(QString name, Json args, std::string failurePrefix) const {
    try {
        const RestBuilder request = m_backend.rpc(name, std::move(args));
        co_await request.execute();
    } catch (...) {
        rethrowWithPrefix(failurePrefix);
    }
}

QCoro::Task<> CardRepository::callCardProcedure(QString name, std::vector<std::string> ids, Json args,
                                                std::string failurePrefix) const {
    // Declared outside the try, so the refusal check runs after the catch and its error is not
    // caught and prefixed again there.
    SplitIds split;
    try {
        // Overwrites any bookmark_ids key in the caller's arguments. ids itself stays intact, so
        // splitByAnswer can compare it with the answer.
        args["bookmark_ids"] = idArray(ids);
        const RestBuilder request = m_backend.rpc(name, std::move(args));
        const Json answer = co_await request.execute();
        split = splitByAnswer(ids, answer);
    } catch (...) {
        rethrowWithPrefix(failurePrefix);
    }
    throwIfRefused(split, failurePrefix);
}

QCoro::Task<> CardRepository::softDeleteBookmarks(std::vector<std::string> ids) const {
    return callCardProcedure(QStringLiteral("soft_delete_bookmarks"), std::move(ids), Json::object(),
                             "Failed to move to trash: ");
}

QCoro::Task<> CardRepository::restoreBookmarks(std::vector<std::string> ids) const {
    return callCardProcedure(QStringLiteral("restore_bookmarks"), std::move(ids), Json::object(),
                             "Failed to restore bookmarks: ");
}

QCoro::Task<> CardRepository::permanentDeleteBookmarks(std::vector<std::string> ids) const {
    return callCardProcedure(QStringLiteral("permanent_delete_bookmarks"), std::move(ids), Json::object(),
                             "Failed to permanently delete: ");
}

QCoro::Task<> CardRepository::emptyTrash() const {
    // Names no cards, so it uses callProcedure and gets no refusal check.
    return callProcedure(QStringLiteral("empty_trash"), Json::object(), "Failed to empty trash: ");
}

QCoro::Task<> CardRepository::bulkMoveBookmarks(std::vector<std::string> ids,
                                                std::optional<std::string> targetCollectionId) const {
    Json args = Json::object();
    args["target_collection_id"] = targetCollectionId ? Json(*targetCollectionId) : Json(nullptr);
    return callCardProcedure(QStringLiteral("bulk_move_bookmarks"), std::move(ids), std::move(args),
                             "Failed to bulk move: ");
}

QCoro::Task<> CardRepository::bulkAddTags(std::vector<std::string> ids, std::vector<std::string> tags) const {
    Json args = Json::object();
    // Tags are strings too, so idArray builds their array as well.
    args["new_tags"] = idArray(tags);
    return callCardProcedure(QStringLiteral("bulk_add_tags"), std::move(ids), std::move(args),
                             "Failed to bulk add tags: ");
}

QCoro::Task<> CardRepository::bulkSetFavorite(std::vector<std::string> ids) const {
    Json args = Json::object();
    args["favorite"] = true;
    return callCardProcedure(QStringLiteral("bulk_set_favorite"), std::move(ids), std::move(args),
                             "Failed to bulk set favorite: ");
}

QCoro::Task<> CardRepository::reorderBookmarks(std::vector<std::string> ids) const {
    // The order is sent as bookmark_ids, but through callProcedure, so the answer is not compared
    // with the ids.
    return callProcedure(QStringLiteral("reorder_bookmarks"), Json{{"bookmark_ids", idArray(ids)}},
                         "Failed to reorder bookmarks: ");
}

} // namespace tavrin
