/*
 * Reads the signed-in user's live cards in full and writes imported rows in batches for
 * CardRepository. Every read starts from ownCardsRead and is paged by readAllRows with the
 * repository's retry policy. Every write sends its prepared JSON batches one request at a time and
 * reports a running count after each batch. Each public method catches any failure and rethrows it
 * through rethrowWithPrefix with a message naming the operation.
 */
#include "data/all_rows.h"
#include "data/cards/card_queries.h"
#include "data/cards/card_repository.h"
#include "data/repository_error.h"
#include "platform/backend/backend_client.h"

#include <algorithm>
#include <stdexcept>

namespace tavrin {

namespace {

using Json = nlohmann::ordered_json;

const QString kBookmarks = QStringLiteral("bookmarks");

QString signedInUser(const BackendClient &backend) {
    const std::optional<AuthUser> user = backend.auth().currentUser();
    // With nobody signed in the read throws here, so no request ever goes out without a user_id
    // condition.
    if (!user) {
        throw std::runtime_error("nobody is signed in");
    }
    return user->id;
}

// Own live cards, by id so that the chunks go by key.
RestBuilder ownCardsRead(BackendClient &backend, const QString &columns, bool withNotes = true) {
    RestBuilder request = backend.from(kBookmarks);
    request.select(columns)
        .eq(QStringLiteral("user_id"), signedInUser(backend))
        .is(QStringLiteral("deleted_at"), rest::IsValue::Null);
    // With notes left out, the type <> note condition drops them on the backend rather than after
    // loading.
    if (!withNotes) {
        request.neq(QStringLiteral("type"), QStringLiteral("note"));
    }
    request.order(QStringLiteral("id"));
    return request;
}

QCoro::Task<std::vector<Card>> readOwnCards(BackendClient &backend, RetryPolicy retry, bool withNotes) {
    try {
        const Json rows = co_await readAllRows(
            ownCardsRead(backend, QString::fromLatin1(kCardListColumns), withNotes), retry);
        std::vector<Card> cards = cardsFromRows(rows);
        // The read is ordered by id, so newest first is restored here. stable_sort keeps id order
        // among cards with equal createdAt, and createdAt values 3, 1, 2 in read order come out as
        // 3, 2, 1.
        std::stable_sort(cards.begin(), cards.end(),
                         [](const Card &a, const Card &b) { return b.createdAt.isBefore(a.createdAt); });
        co_return cards;
    } catch (...) {
        rethrowWithPrefix("Failed to fetch bookmarks: ");
    }
}

} // namespace

// Only id and url are read. A row is skipped when it isn't an object, has no url, or holds a url
// that is not a string or is empty; the set folds duplicate urls into one.
QCoro::Task<QSet<QString>> CardRepository::fetchOwnUrls() const {
    try {
        const Json rows = co_await readAllRows(ownCardsRead(m_backend, QStringLiteral("id,url")), m_retry);
        QSet<QString> urls;
        urls.reserve(static_cast<qsizetype>(rows.size()));
        for (const Json &row : rows) {
            const auto url = row.is_object() ? row.find("url") : row.end();
            if (url != row.end() && url->is_string() && !url->get_ref<const std::string &>().empty()) {
                urls.insert(QString::fromStdString(url->get<std::string>()));
            }
        }
        co_return urls;
    } catch (...) {
        rethrowWithPrefix("Failed to fetch bookmark addresses: ");
    }
}

QCoro::Task<std::vector<Card>> CardRepository::fetchOwnCards() const {
    return readOwnCards(m_backend, m_retry, true);
}

QCoro::Task<std::vector<Card>> CardRepository::fetchOwnCardsWithoutNotes() const {
    return readOwnCards(m_backend, m_retry, false);
}

// Batches go out strictly in order. If the third of three 100-row batches fails, the first 200
// rows stay written and the caller gets the prefixed failure rather than a count.
QCoro::Task<int> CardRepository::insertImportedRows(std::vector<Json> batches,
                                                    std::function<void(int)> progress) const {
    int sent = 0;
    try {
        for (Json &batch : batches) {
            // The size is taken before the batch is moved into the request.
            const int size = static_cast<int>(batch.size());
            RestBuilder request = m_backend.from(kBookmarks);
            request.insert(std::move(batch), /*missingDefault=*/true);
            co_await request.execute();
            // sent counts only the rows of batches that were accepted, so each progress call grows
            // by one batch's size.
            sent += size;
            if (progress) {
                progress(sent);
            }
        }
        co_return sent;
    } catch (...) {
        rethrowWithPrefix("Failed to import bookmarks: ");
    }
}

// Upserts on user_id,source_id with duplicates ignored and asks for each written row's id, so
// messages already imported are not counted. For a batch of 50 with 20 already present, sent grows
// by 50 and inserted by 30.
QCoro::Task<int> CardRepository::insertChatMessages(std::vector<Json> batches,
                                                    std::function<void(int)> progress) const {
    int sent = 0;
    int inserted = 0;
    try {
        for (Json &batch : batches) {
            const int size = static_cast<int>(batch.size());
            RestBuilder request = m_backend.from(kBookmarks);
            request.upsert(std::move(batch), QStringLiteral("user_id,source_id"), /*ignoreDuplicates=*/true)
                .select(QStringLiteral("id"));
            const Json rows = co_await request.execute();
            if (!rows.is_array()) {
                throw std::runtime_error("the insert did not answer with the inserted rows");
            }
            inserted += static_cast<int>(rows.size());
            sent += size;
            if (progress) {
                progress(sent);
            }
        }
        // The result is the count of new rows, while progress reports rows sent.
        co_return inserted;
    } catch (...) {
        rethrowWithPrefix("Failed to import chat messages: ");
    }
}

} // namespace tavrin
