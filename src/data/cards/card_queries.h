#pragma once

// The reads of table `bookmarks` as requests, before they are sent: what each one selects,
// filters and orders by. Kept apart from the repository so that the exact query text can be
// checked without a backend.

#include "data/cards/card_filter.h"
#include "models/date_time.h"
#include "platform/backend/rest_builder.h"

#include <QString>

namespace tavrin {

class BackendClient;

// Every column of a card but the archive (`full_text`, `cached_html`), which can be large.
inline constexpr const char *kCardListColumns =
    "id,user_id,collection_id,url,title,description,excerpt,cover_image_url,favicon_url,type,tags,is_"
    "favorite,"
    "sort_order,domain,created_at,updated_at,deleted_at,cached_at,last_checked_at,http_status,file_path,"
    "file_name,file_size,file_mime,remind_at";

// The id keeps the chunks of a large account apart (see readAllRows).
inline constexpr const char *kSectionCountColumns = "id,is_favorite,collection_id,type";

// Live cards matching the filter, in its order; no page yet. Every list order ends with the id:
// many cards share a creation time (an import inserts hundreds in one statement), and without a
// unique last key the backend may hand the same card out on two pages and skip another.
RestBuilder cardsRead(BackendClient &backend, const CardFilter &filter);

// One card with every column, trashed or not.
RestBuilder cardRead(BackendClient &backend, const QString &id);

// The three short columns of every live card that the counts are made from.
RestBuilder sectionCountsRead(BackendClient &backend);

// Trashed cards, most recently trashed first.
RestBuilder trashRead(BackendClient &backend);

// Live cards of `userId` whose reminder is at or after `now` (a local time, written without an
// offset, as the column holds wall-clock times), soonest first.
RestBuilder upcomingRemindersRead(BackendClient &backend, const DateTime &now, const QString &userId);

} // namespace tavrin
