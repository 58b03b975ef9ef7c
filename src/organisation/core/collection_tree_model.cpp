/*
 * Holds a flat list of collection tree rows for a list view and exposes each row's fields under
 * named roles. setRows compares the incoming list with the held one by row identity (kind and id).
 * It keeps the common leading and trailing rows in place, patching only those whose contents
 * differ, and replaces the block between them with one removal and one insertion. Only setRows
 * changes the held vector, which rows() hands out read-only.
 */
#include "organisation/core/collection_tree_model.h"

namespace tavrin {

namespace {

// Row identity for the diff: rows with the same kind and id count as the same row even when their
// name, count or flags differ, and such differences become dataChanged instead of a remove and an
// insert.
bool sameRow(const CollectionTreeRow &a, const CollectionTreeRow &b) {
    return a.kind == b.kind && a.id == b.id;
}

} // namespace

// Collection, and any value outside the listed kinds, falls through to "collection".
QString collectionRowKindName(CollectionTreeRow::Kind kind) {
    switch (kind) {
    case CollectionTreeRow::Kind::SharedHeader:
        return QStringLiteral("sharedHeader");
    case CollectionTreeRow::Kind::Shared:
        return QStringLiteral("shared");
    case CollectionTreeRow::Kind::Collection:
        break;
    }
    return QStringLiteral("collection");
}

int CollectionTreeModel::rowCount(const QModelIndex &parent) const {
    // The list is flat: only the invisible root has children.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant CollectionTreeModel::data(const QModelIndex &index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const CollectionTreeRow &row = m_rows[static_cast<std::size_t>(index.row())];
    switch (role) {
    case KindRole:
        return collectionRowKindName(row.kind);
    case CollectionIdRole:
        return row.id;
    case NameRole:
        return row.name;
    case IconRole:
        return row.icon;
    case ColorRole:
        return row.color;
    case DepthRole:
        return row.depth;
    case HasChildrenRole:
        return row.hasChildren;
    case ExpandedRole:
        return row.expanded;
    case SelectedRole:
        return row.selected;
    case CountRole:
        // A row without a count reports 0 rather than an empty value.
        return row.count.value_or(0);
    case AcceptsDropRole:
        return row.acceptsDrop;
    default:
        return {};
    }
}

QHash<int, QByteArray> CollectionTreeModel::roleNames() const {
    return {{KindRole, "kind"},
            {CollectionIdRole, "collectionId"},
            {NameRole, "name"},
            {IconRole, "icon"},
            {ColorRole, "color"},
            {DepthRole, "depth"},
            {HasChildrenRole, "hasChildren"},
            {ExpandedRole, "expanded"},
            {SelectedRole, "selected"},
            {CountRole, "count"},
            {AcceptsDropRole, "acceptsDrop"}};
}

void CollectionTreeModel::setRows(std::vector<CollectionTreeRow> rows) {
    // The rows both lists start and end with (by identity); what lies between is replaced.
    const std::size_t oldSize = m_rows.size();
    const std::size_t newSize = rows.size();
    std::size_t prefix = 0;
    while (prefix < oldSize && prefix < newSize && sameRow(m_rows[prefix], rows[prefix])) {
        ++prefix;
    }
    // For old [A, B, C, D] and new [A, X, D], prefix becomes 1 (A) and suffix 1 (D), so B and C
    // are removed as rows 1–2, X is inserted at row 1, and D is patched at row 2.
    std::size_t suffix = 0;
    // Bounding by the sizes minus prefix keeps the tail from reusing rows already taken by the
    // prefix: old [A] and new [A, A] give prefix 1 and suffix 0, so one row is inserted at 1.
    while (suffix < oldSize - prefix && suffix < newSize - prefix &&
           sameRow(m_rows[oldSize - 1 - suffix], rows[newSize - 1 - suffix])) {
        ++suffix;
    }
    const auto patchRange = [this, &rows](std::size_t from, std::size_t to, std::size_t shift) {
        // Rows [from, to) of the new list sit at [from - shift...) of the old one.
        for (std::size_t i = from; i < to; ++i) {
            CollectionTreeRow &held = m_rows[i];
            // A row equal in every field emits nothing, so resending an unchanged tree costs no
            // signals.
            if (!(held == rows[i + shift])) {
                held = std::move(rows[i + shift]);
                const QModelIndex changed = index(static_cast<int>(i));
                emit dataChanged(changed, changed);
            }
        }
    };
    // Unchanged identities at the front: patch them in place.
    patchRange(0, prefix, 0);
    // Either middle may be zero: when rows only go away, newMiddle is 0 and only a removal is
    // signalled.
    const std::size_t oldMiddle = oldSize - prefix - suffix;
    const std::size_t newMiddle = newSize - prefix - suffix;
    if (oldMiddle > 0) {
        // Both blocks start at row prefix, and the removed rows are gone before the new ones are
        // placed there.
        beginRemoveRows({}, static_cast<int>(prefix), static_cast<int>(prefix + oldMiddle - 1));
        m_rows.erase(m_rows.begin() + static_cast<std::ptrdiff_t>(prefix),
                     m_rows.begin() + static_cast<std::ptrdiff_t>(prefix + oldMiddle));
        endRemoveRows();
    }
    if (newMiddle > 0) {
        beginInsertRows({}, static_cast<int>(prefix), static_cast<int>(prefix + newMiddle - 1));
        m_rows.insert(
            m_rows.begin() + static_cast<std::ptrdiff_t>(prefix),
            std::make_move_iterator(rows.begin() + static_cast<std::ptrdiff_t>(prefix)),
            std::make_move_iterator(rows.begin() + static_cast<std::ptrdiff_t>(prefix + newMiddle)));
        endInsertRows();
    }
    // The common tail, now at its new place.
    patchRange(prefix + newMiddle, newSize, 0);
}

} // namespace tavrin
