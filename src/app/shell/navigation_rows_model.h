#pragma once

// A fixed list of navigation rows for the views; a new set of rows patches the rows that
// changed instead of rebuilding the list.

#include "app/shell/navigation_rows.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

namespace tavrin {

class NavigationRowsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the shell")

public:
    enum Role { LabelRole = Qt::UserRole + 1, IconRole, LocationRole, CountRole, HasCountRole, SelectedRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setRows(std::vector<NavigationRow> rows);
    const std::vector<NavigationRow> &rows() const noexcept { return m_rows; }

private:
    std::vector<NavigationRow> m_rows;
};

} // namespace tavrin
