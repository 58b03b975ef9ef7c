/*
 * Implements the upkeep operations of CardRepository: link-status writes in slices, the
 * broken-card and duplicate procedures, and partial preview writes. writeLinkStatuses splits the
 * ids into slices of kStatusSlice and writes each slice through writeStatusSlice, allowing one
 * retry after a wait. It totals the rows the backend returns for each slice. Duplicate groups are
 * parsed strictly, row by row. Preview writes build only the columns that are given and go through
 * writeNamedRow.
 */
#include "data/cards/card_repository.h"
#include "data/refused_write.h"
#include "data/repository_error.h"
#include "data/retry/network_retry.h"
#include "models/date_time.h"
#include "platform/backend/backend_client.h"

#include <QStringList>
#include <algorithm>
#include <exception>
#include <stdexcept>

namespace tavrin {

namespace {

using Json = nlohmann::ordered_json;

// Short enough for the filter of one request to stay well under any address length limit.
constexpr std::size_t kStatusSlice = 100;

// Counts the written rows by asking the update to return their ids. A card that belongs to another
// user, or is gone, is not returned: for example, 100 ids of which 3 belong to someone else give
// 97.
QCoro::Task<int> writeStatusSlice(BackendClient &backend, QStringList ids, QString userId, int status) {
    Json values = Json::object();
    values["http_status"] = status;
    values["last_checked_at"] = formatDateTime(DateTime::nowLocal());
    RestBuilder request = backend.from(QStringLiteral("bookmarks"));
    // The owner filter keeps the statuses off cards of shared collections; the rows asked back
    // tell which cards the write reached.
    request.update(std::move(values))
        .in(QStringLiteral("id"), ids)
        .eq(QStringLiteral("user_id"), userId)
        .select(QStringLiteral("id"));
    const Json rows = co_await request.execute();
    if (!rows.is_array()) {
        throw std::runtime_error("the status write did not answer with the written rows");
    }
    co_return static_cast<int>(rows.size());
}

// Every malformed part throws, so one bad group fails the whole read. An empty bookmark_ids array
// is accepted.
DuplicateGroup duplicateGroupFromRow(const Json &row) {
    if (!row.is_object()) {
        throw std::runtime_error("a duplicate group is not an object");
    }
    const auto url = row.find("url");
    const auto ids = row.find("bookmark_ids");
    if (url == row.end() || !url->is_string() || ids == row.end() || !ids->is_array()) {
        throw std::runtime_error("a duplicate group lacks its url or bookmark_ids");
    }
    DuplicateGroup group{QString::fromStdString(url->get<std::string>()), {}};
    group.bookmarkIds.reserve(ids->size());
    for (const Json &id : *ids) {
        if (!id.is_string()) {
            throw std::runtime_error("a duplicate group holds an id that is not a text");
        }
        group.bookmarkIds.push_back(id.get<std::string>());
    }
    return group;
}

} // namespace

QCoro::Task<int> CardRepository::writeLinkStatuses(std::vector<std::string> ids, int status,
                                                   std::chrono::milliseconds retryWait) const {
    // Keeps adding up across slices. On failure the total is dropped and only the error leaves,
    // although the slices already written stay written.
    int stored = 0;
    std::exception_ptr failure;
    try {
        const std::optional<AuthUser> user = m_backend.auth().currentUser();
        // Fails before any request, since the owner filter needs a user id to match.
        if (!user) {
            throw std::runtime_error("nobody is signed in");
        }
        // The slices run one after another. With 250 ids they cover 0–99, 100–199 and 200–249.
        for (std::size_t from = 0; from < ids.size(); from += kStatusSlice) {
            QStringList slice;
            const std::size_t end = std::min(ids.size(), from + kStatusSlice);
            for (std::size_t i = from; i < end; ++i) {
                slice.append(QString::fromStdString(ids[i]));
            }
            // If attempt 1 fails, the loop waits retryWait and tries again. If attempt 2 fails,
            // the exception is rethrown, which ends all remaining slices.
            for (int attempt = 1;; ++attempt) {
                // The flag carries the failure out of the handler, because co_await is not allowed
                // inside a catch block. The wait therefore happens after the handler.
                bool failed = false;
                try {
                    const int written = co_await writeStatusSlice(m_backend, slice, user->id, status);
                    stored += written;
                } catch (...) {
                    if (attempt >= 2) {
                        throw;
                    }
                    failed = true;
                }
                if (!failed) {
                    break;
                }
                co_await sleepPrecisely(retryWait);
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        throw RepositoryError("Failed to update link statuses: " + errorText(failure));
    }
    co_return stored;
}

QCoro::Task<std::vector<Card>> CardRepository::fetchBrokenCards(QString checkMode) const {
    try {
        Json args = Json::object();
        const std::optional<AuthUser> user = m_backend.auth().currentUser();
        // When nobody is signed in, a null user_uuid is sent instead of failing locally.
        args["user_uuid"] = user ? Json(user->id.toStdString()) : Json(nullptr);
        args["check_mode"] = checkMode.toStdString();
        const RestBuilder request = m_backend.rpc(QStringLiteral("get_broken_bookmarks"), std::move(args));
        const Json rows = co_await request.execute();
        co_return cardsFromRows(rows);
    } catch (...) {
        rethrowWithPrefix("Failed to get broken bookmarks: ");
    }
}

QCoro::Task<std::vector<DuplicateGroup>> CardRepository::fetchDuplicateGroups() const {
    // There is no try here, so the backend client's failures and the parse errors below leave
    // without a prefix.
    const RestBuilder request = m_backend.rpc(QStringLiteral("find_duplicate_bookmarks"));
    const Json rows = co_await request.execute();
    if (!rows.is_array()) {
        throw std::runtime_error("the duplicate groups did not come as a list");
    }
    std::vector<DuplicateGroup> groups;
    groups.reserve(rows.size());
    for (const Json &row : rows) {
        groups.push_back(duplicateGroupFromRow(row));
    }
    co_return groups;
}

QCoro::Task<> CardRepository::updatePreviewFields(std::string id, PreviewFields fields) const {
    // Returns before building a request, so an empty update is never sent.
    if (fields.empty()) {
        co_return;
    }
    Json values = Json::object();
    // Only fields that are present become keys. An empty string counts as present and is written
    // as empty.
    const auto put = [&values](const char *column, const std::optional<std::string> &value) {
        if (value) {
            values[column] = *value;
        }
    };
    put("title", fields.title);
    put("cover_image_url", fields.coverImageUrl);
    put("favicon_url", fields.faviconUrl);
    put("excerpt", fields.excerpt);
    RestBuilder request = m_backend.from(QStringLiteral("bookmarks"));
    request.update(std::move(values)).eq(QStringLiteral("id"), QString::fromStdString(id));
    co_await writeNamedRow(std::move(request), std::move(id), "Failed to update preview: ");
}

} // namespace tavrin
