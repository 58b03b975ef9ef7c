#pragma once

// The rows of a collection tree for a list view. A new set of rows changes only what differs:
// rows keep their place, a block that appeared or went away (a node expanded or collapsed, a
// collection added or deleted) is inserted or removed as a block, and a changed row is reported
// alone, so the view keeps its scroll position and its delegates.

#include "organisation/core/collection_tree.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

namespace tavrin {

class CollectionTreeModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the collection panel")

public:
    enum Role {
        KindRole = Qt::UserRole + 1,
        CollectionIdRole,
        NameRole,
        IconRole,
        ColorRole,
        DepthRole,
        HasChildrenRole,
        ExpandedRole,
        SelectedRole,
        CountRole,
        AcceptsDropRole,
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setRows(std::vector<CollectionTreeRow> rows);
    const std::vector<CollectionTreeRow> &rows() const noexcept { return m_rows; }

private:
    std::vector<CollectionTreeRow> m_rows;
};

// The view's name of a row kind: "collection", "sharedHeader" or "shared".
QString collectionRowKindName(CollectionTreeRow::Kind kind);

} // namespace tavrin
