/*
 * Assembles unsent RestBuilder requests on the bookmarks table, one function per card read. Each
 * starts from backend.from, chains select, filter and order calls, and returns the builder for the
 * repository to page, chunk or send. Live reads filter deleted_at to null, and the trash read
 * negates that filter. Every read except the single-card read ends its order with the id.
 */
#include "data/cards/card_queries.h"

#include "platform/backend/backend_client.h"

namespace tavrin {

namespace {

using rest::Direction;
using rest::IsValue;
using rest::Nulls;

const QString kBookmarks = QStringLiteral("bookmarks");
const QString kId = QStringLiteral("id");

// Converts the filter's tags for contains(), reserving once because the size is known.
QStringList toQStringList(const std::vector<std::string> &values) {
    QStringList list;
    list.reserve(static_cast<qsizetype>(values.size()));
    for (const std::string &value : values) {
        list.append(QString::fromStdString(value));
    }
    return list;
}

} // namespace

RestBuilder cardsRead(BackendClient &backend, const CardFilter &filter) {
    RestBuilder request = backend.from(kBookmarks);
    request.select(QString::fromLatin1(kCardListColumns));
    request.is(QStringLiteral("deleted_at"), IsValue::Null);
    // The two collection clauses are independent. When collectionId and unsortedOnly are both set,
    // both clauses are added.
    if (filter.collectionId) {
        request.eq(QStringLiteral("collection_id"), QString::fromStdString(*filter.collectionId));
    }
    if (filter.unsortedOnly) {
        request.is(QStringLiteral("collection_id"), IsValue::Null);
    }
    if (filter.isFavorite) {
        request.eq(QStringLiteral("is_favorite"), *filter.isFavorite);
    }
    // An empty tag list adds no clause, instead of a contains with an empty array.
    if (filter.tags && !filter.tags->empty()) {
        request.contains(QStringLiteral("tags"), toQStringList(*filter.tags));
    }
    if (filter.type) {
        request.eq(QStringLiteral("type"), QString::fromLatin1(toName(*filter.type)));
    }
    // type and excludeNotes are also independent. Each one that is set adds its own clause on the
    // type column.
    if (filter.excludeNotes) {
        request.neq(QStringLiteral("type"), "note");
    }
    // The filter's sort column comes first, with nulls last in either direction. The id then
    // follows as the unique last key, so rows that tie on the sort column keep a fixed order
    // across pages.
    request.order(QString::fromLatin1(sortColumn(filter.sortField)),
                  filter.sortDirection == SortDirection::asc ? Direction::Ascending : Direction::Descending,
                  Nulls::Last);
    request.order(kId);
    return request;
}

RestBuilder cardRead(BackendClient &backend, const QString &id) {
    RestBuilder request = backend.from(kBookmarks);
    // Has no deleted_at filter, so trashed cards are found too. select * also brings the archive
    // columns that kCardListColumns leaves out.
    request.select(QStringLiteral("*")).eq(kId, id);
    return request;
}

RestBuilder sectionCountsRead(BackendClient &backend) {
    RestBuilder request = backend.from(kBookmarks);
    // Counting needs no order; the id only keeps the chunks of a large account apart, each chunk
    // a range of the id index.
    request.select(QString::fromLatin1(kSectionCountColumns))
        .is(QStringLiteral("deleted_at"), IsValue::Null)
        .order(kId);
    return request;
}

RestBuilder trashRead(BackendClient &backend) {
    RestBuilder request = backend.from(kBookmarks);
    // One trash action stamps all its cards with the same time, so the id breaks the ties.
    request.select(QString::fromLatin1(kCardListColumns))
        .filter(rest::Filter::is(QStringLiteral("deleted_at"), IsValue::Null).negated())
        .order(QStringLiteral("deleted_at"), Direction::Descending, Nulls::Last)
        .order(kId);
    return request;
}

RestBuilder upcomingRemindersRead(BackendClient &backend, const DateTime &now, const QString &userId) {
    RestBuilder request = backend.from(kBookmarks);
    const QString remindAt = QStringLiteral("remind_at");
    // now is converted to local time and formatted to match the wall-clock remind_at column. The
    // is-not-null filter leaves out cards that have no reminder.
    request.select(QString::fromLatin1(kCardListColumns))
        .is(QStringLiteral("deleted_at"), IsValue::Null)
        .filter(rest::Filter::is(remindAt, IsValue::Null).negated())
        .gte(remindAt, QString::fromStdString(formatDateTime(now.toLocal())))
        // A member of a shared collection sees the owner's cards, but not the owner's reminders.
        .eq(QStringLiteral("user_id"), userId)
        .order(remindAt, Direction::Ascending, Nulls::Last)
        .order(kId);
    return request;
}

} // namespace tavrin
