/*
 * Exposes a vector of NavigationRow values to QML as a flat list model with one role per field.
 * setRows resets the model only when the row count changes. Otherwise it compares the rows
 * pairwise and signals only those that differ.
 */
#include "app/shell/navigation_rows_model.h"

namespace tavrin {

int NavigationRowsModel::rowCount(const QModelIndex &parent) const {
    // A valid parent has no children: the list is flat.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant NavigationRowsModel::data(const QModelIndex &index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const NavigationRow &row = m_rows[static_cast<std::size_t>(index.row())];
    switch (role) {
    case LabelRole:
        return row.label;
    case IconRole:
        return row.icon;
    case LocationRole:
        return row.location;
    case CountRole:
        // A missing count reads 0 here; HasCountRole tells it apart from a real 0.
        return row.count.value_or(0);
    case HasCountRole:
        return row.count.has_value();
    case SelectedRole:
        return row.selected;
    default:
        return {};
    }
}

QHash<int, QByteArray> NavigationRowsModel::roleNames() const {
    return {{LabelRole, "label"}, {IconRole, "icon"},         {LocationRole, "location"},
            {CountRole, "count"}, {HasCountRole, "hasCount"}, {SelectedRole, "selected"}};
}

void NavigationRowsModel::setRows(std::vector<NavigationRow> rows) {
    if (rows.size() != m_rows.size()) {
        beginResetModel(); // only when the set of rows itself changes (first fill)
        m_rows = std::move(rows);
        endResetModel();
        return;
    }
    // Uses the defaulted operator==, so a trash count going from 3 to 4 emits dataChanged for that
    // single row.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i] == m_rows[i]) {
            continue;
        }
        m_rows[i] = std::move(rows[i]);
        const QModelIndex changed = index(static_cast<int>(i));
        emit dataChanged(changed, changed);
    }
}

} // namespace tavrin
