/*
 * Exposes the loaded cards as a flat Qt list model, one row per card. data() and changedRoles both
 * read fields through roleValue, so the value a view reads is the same value compared when a row
 * is replaced, and replace announces only the roles that differ. Every row change goes through the
 * matching begin/end calls, so views see inserts, removals and moves; only reset() resets the
 * model. rowOf and find use an id-to-row map: operations that shift rows mark it stale and the
 * next lookup rebuilds it, while append extends it in place when it is current.
 */
#include "data/cards/card_list_model.h"

#include <QDateTime>
#include <algorithm>

namespace tavrin {

namespace {

// The role range that data() accepts and changedRoles walks. It relies on the enum running without
// gaps from IdRole to HasArchiveRole, so a role added after HasArchiveRole must also move
// kLastRole.
constexpr int kFirstRole = CardListModel::IdRole;
constexpr int kLastRole = CardListModel::HasArchiveRole;

QVariant text(const std::string &value) {
    return QString::fromStdString(value);
}

// An absent value becomes a null QString rather than an invalid QVariant.
QVariant text(const std::optional<std::string> &value) {
    return value ? QString::fromStdString(*value) : QString();
}

QVariant time(const DateTime &value) {
    return value.toQDateTime();
}

// An absent time becomes an invalid QDateTime, which is what the header promises for cards without
// that time.
QVariant time(const std::optional<DateTime> &value) {
    return value ? value->toQDateTime() : QDateTime();
}

QStringList tagList(const std::vector<std::string> &tags) {
    QStringList list;
    list.reserve(static_cast<qsizetype>(tags.size()));
    for (const std::string &tag : tags) {
        list.append(QString::fromStdString(tag));
    }
    return list;
}

// A card counts as archived when it has a cache time, or a full text or cached HTML that is
// present and not empty. An empty string counts as no archive.
bool hasArchive(const Card &card) {
    return card.cachedAt.has_value() || (card.fullText && !card.fullText->empty()) ||
           (card.cachedHtml && !card.cachedHtml->empty());
}

// The single switch behind both data() and changedRoles. A role outside the enum falls through to
// the empty QVariant at the end.
QVariant roleValue(const Card &card, int role) {
    switch (static_cast<CardListModel::Role>(role)) {
    case CardListModel::IdRole:
        return text(card.id);
    case CardListModel::UserIdRole:
        return text(card.userId);
    case CardListModel::CollectionIdRole:
        return text(card.collectionId);
    case CardListModel::UrlRole:
        return text(card.url);
    case CardListModel::TitleRole:
        return text(card.title);
    case CardListModel::DescriptionRole:
        return text(card.description);
    case CardListModel::ExcerptRole:
        return text(card.excerpt);
    case CardListModel::CoverImageUrlRole:
        return text(card.coverImageUrl);
    case CardListModel::FaviconUrlRole:
        return text(card.faviconUrl);
    case CardListModel::TypeRole:
        return QString::fromLatin1(toName(card.type));
    case CardListModel::TagsRole:
        return tagList(card.tags);
    case CardListModel::IsFavoriteRole:
        return card.isFavorite;
    case CardListModel::SortOrderRole:
        return card.sortOrder;
    case CardListModel::DomainRole:
        return text(card.domain);
    case CardListModel::CreatedAtRole:
        return time(card.createdAt);
    case CardListModel::UpdatedAtRole:
        return time(card.updatedAt);
    case CardListModel::DeletedAtRole:
        return time(card.deletedAt);
    case CardListModel::CachedAtRole:
        return time(card.cachedAt);
    case CardListModel::LastCheckedAtRole:
        return time(card.lastCheckedAt);
    case CardListModel::HttpStatusRole:
        // A missing status gives an invalid QVariant, which QML reads as undefined.
        return card.httpStatus ? QVariant(*card.httpStatus) : QVariant();
    case CardListModel::FilePathRole:
        return text(card.filePath);
    case CardListModel::FileNameRole:
        return text(card.fileName);
    case CardListModel::FileSizeRole:
        // Converted to qint64 so the variant carries a 64-bit integer type.
        return card.fileSize ? QVariant(static_cast<qint64>(*card.fileSize)) : QVariant();
    case CardListModel::FileMimeRole:
        return text(card.fileMime);
    case CardListModel::RemindAtRole:
        return time(card.remindAt);
    case CardListModel::HasArchiveRole:
        return hasArchive(card);
    }
    return {};
}

} // namespace

CardListModel::CardListModel(QObject *parent)
    : QAbstractListModel(parent) {}

// A flat list: only the invisible root has rows, so a valid parent gets 0.
int CardListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant CardListModel::data(const QModelIndex &index, int role) const {
    // checkIndex confirms the index is valid, belongs to this model and lies below rowCount, so
    // the vector access below stays in range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    // Plain views that ask for DisplayRole get the title.
    if (role == Qt::DisplayRole) {
        role = TitleRole;
    }
    // Any other Qt role, and any value outside the card roles, yields an empty QVariant.
    if (role < kFirstRole || role > kLastRole) {
        return {};
    }
    return roleValue(m_cards[static_cast<std::size_t>(index.row())], role);
}

QHash<int, QByteArray> CardListModel::roleNames() const {
    // "id" is reserved in QML, so the id's role is "cardId".
    return {
        {IdRole, "cardId"},
        {UserIdRole, "userId"},
        {CollectionIdRole, "collectionId"},
        {UrlRole, "url"},
        {TitleRole, "title"},
        {DescriptionRole, "description"},
        {ExcerptRole, "excerpt"},
        {CoverImageUrlRole, "coverImageUrl"},
        {FaviconUrlRole, "faviconUrl"},
        {TypeRole, "type"},
        {TagsRole, "tags"},
        {IsFavoriteRole, "isFavorite"},
        {SortOrderRole, "sortOrder"},
        {DomainRole, "domain"},
        {CreatedAtRole, "createdAt"},
        {UpdatedAtRole, "updatedAt"},
        {DeletedAtRole, "deletedAt"},
        {CachedAtRole, "cachedAt"},
        {LastCheckedAtRole, "lastCheckedAt"},
        {HttpStatusRole, "httpStatus"},
        {FilePathRole, "filePath"},
        {FileNameRole, "fileName"},
        {FileSizeRole, "fileSize"},
        {FileMimeRole, "fileMime"},
        {RemindAtRole, "remindAt"},
        {HasArchiveRole, "hasArchive"},
    };
}

// Brings the map up to date first, so the lookup after a move or removal pays for one rebuild.
int CardListModel::rowOf(const std::string &id) const {
    indexRows();
    const auto it = m_rowById.find(id);
    return it == m_rowById.end() ? -1 : it->second;
}

// This method is const but rewrites the mutable index. emplace keeps the first row when ids
// repeat: with ids a, b, a, the id a maps to row 0.
void CardListModel::indexRows() const {
    if (!m_indexStale) {
        return;
    }
    m_rowById.clear();
    m_rowById.reserve(m_cards.size());
    for (std::size_t row = 0; row < m_cards.size(); ++row) {
        m_rowById.emplace(m_cards[row].id, static_cast<int>(row));
    }
    m_indexStale = false;
}

// The pointer points into m_cards and is only good until the next change to the vector.
const Card *CardListModel::find(const std::string &id) const {
    const int row = rowOf(id);
    return row < 0 ? nullptr : &m_cards[static_cast<std::size_t>(row)];
}

// A row out of range gives a null QString instead of failing.
QString CardListModel::idAt(int row) const {
    return row >= 0 && row < count() ? QString::fromStdString(m_cards[static_cast<std::size_t>(row)].id)
                                     : QString();
}

QStringList CardListModel::ids() const {
    QStringList list;
    list.reserve(count());
    for (const Card &card : m_cards) {
        list.append(QString::fromStdString(card.id));
    }
    return list;
}

// The count is read before the reset so that countChanged fires only when the size differs. For
// example, 50 cards replaced by 50 other cards give a model reset but no countChanged.
void CardListModel::reset(std::vector<Card> cards) {
    const int before = count();
    beginResetModel();
    m_cards = std::move(cards);
    m_indexStale = true;
    endResetModel();
    if (before != count()) {
        emit countChanged();
    }
}

// Returns early because beginRemoveRows(0, -1) would be an invalid range. The emptied map is
// correct for an empty list, so the index is left current.
void CardListModel::clear() {
    if (m_cards.empty()) {
        return;
    }
    beginRemoveRows({}, 0, count() - 1);
    m_cards.clear();
    m_cards.shrink_to_fit();
    m_rowById.clear();
    m_indexStale = false;
    endRemoveRows();
    emit countChanged();
}

// An empty batch returns early because beginInsertRows needs first <= last. With 50 rows, a page
// of 50 becomes rows 50 to 99.
void CardListModel::append(std::vector<Card> cards) {
    if (cards.empty()) {
        return;
    }
    const int first = count();
    beginInsertRows({}, first, first + static_cast<int>(cards.size()) - 1);
    m_cards.insert(m_cards.end(), std::make_move_iterator(cards.begin()),
                   std::make_move_iterator(cards.end()));
    // A stale index is left alone, because the next lookup rebuilds it in full anyway.
    if (!m_indexStale) {
        // An id already held keeps its earlier row.
        for (std::size_t row = static_cast<std::size_t>(first); row < m_cards.size(); ++row) {
            m_rowById.emplace(m_cards[row].id, static_cast<int>(row));
        }
    }
    endInsertRows();
    emit countChanged();
}

// The clamp turns a negative row into 0 and a row past the end into an append. The index goes
// stale because every later row shifts by one.
void CardListModel::insert(int row, Card card) {
    row = std::clamp(row, 0, count());
    beginInsertRows({}, row, row);
    m_cards.insert(m_cards.begin() + row, std::move(card));
    m_indexStale = true;
    endInsertRows();
    emit countChanged();
}

// A row out of range is ignored.
void CardListModel::replace(int row, Card card) {
    if (row < 0 || row >= count()) {
        return;
    }
    Card &held = m_cards[static_cast<std::size_t>(row)];
    // The changed roles are computed before the move below overwrites the held card.
    const QList<int> roles = changedRoles(held, card);
    if (held.id != card.id) {
        m_indexStale = true;
    }
    held = std::move(card);
    // When no role value differs, nothing is emitted.
    if (!roles.isEmpty()) {
        const QModelIndex at = index(row);
        emit dataChanged(at, at, roles);
    }
}

// Each match goes through replace, so it announces only its own changed roles. The id stays the
// same, so the index stays current.
int CardListModel::replaceAll(const Card &card) {
    int replaced = 0;
    for (int row = 0; row < count(); ++row) {
        if (m_cards[static_cast<std::size_t>(row)].id == card.id) {
            replace(row, card);
            ++replaced;
        }
    }
    return replaced;
}

// Removes adjacent matching rows in one step. For rows 0 to 5 where drop holds for 2, 3 and 4, the
// scan meets row 4 first, extends the run down to 2, removes rows 2 to 4 with one begin/end pair,
// then goes on at row 1.
int CardListModel::removeIf(const std::function<bool(const Card &)> &drop) {
    int removed = 0;
    // From the end, so that the rows still to visit keep their numbers.
    int row = count() - 1;
    while (row >= 0) {
        if (!drop(m_cards[static_cast<std::size_t>(row)])) {
            --row;
            continue;
        }
        const int last = row;
        while (row - 1 >= 0 && drop(m_cards[static_cast<std::size_t>(row - 1)])) {
            --row;
        }
        beginRemoveRows({}, row, last);
        m_cards.erase(m_cards.begin() + row, m_cards.begin() + last + 1);
        m_indexStale = true;
        endRemoveRows();
        removed += last - row + 1;
        --row;
    }
    if (removed > 0) {
        emit countChanged();
    }
    return removed;
}

// The destination may equal count(), which means moving the row to the end.
bool CardListModel::move(int from, int destination) {
    if (from < 0 || from >= count() || destination < 0 || destination > count()) {
        return false;
    }
    // Moving a row before itself or before its own successor changes nothing; the model API
    // refuses such moves.
    if (destination == from || destination == from + 1) {
        return false;
    }
    // beginMoveRows takes the destination counted before the move, so it gets the value unchanged.
    beginMoveRows({}, from, from, {}, destination);
    Card card = std::move(m_cards[static_cast<std::size_t>(from)]);
    m_cards.erase(m_cards.begin() + from);
    // After the erase, later positions drop by one. For example, moving from 1 to 4 in five rows
    // erases row 1 and inserts at 3, which ends before the card that was at 4. Moving from 3 to 0
    // inserts at 0.
    const int target = destination > from ? destination - 1 : destination;
    m_cards.insert(m_cards.begin() + target, std::move(card));
    m_indexStale = true;
    endMoveRows();
    return true;
}

// Compares the values as views see them. A change to fullText or cachedHtml therefore shows up
// only as HasArchiveRole, and only when it flips that flag.
QList<int> CardListModel::changedRoles(const Card &before, const Card &after) {
    QList<int> roles;
    for (int role = kFirstRole; role <= kLastRole; ++role) {
        if (roleValue(before, role) != roleValue(after, role)) {
            roles.append(role);
        }
    }
    return roles;
}

} // namespace tavrin
