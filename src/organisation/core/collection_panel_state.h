#pragma once

// What the side panel's collection area and the menu screen show of the collections: the state
// of the collection list (loading, ready, error), the tree rows of the side panel and the rows of
// the menu, and the actions of both (expand, collapse all, select, retry, drop cards on a row).
// It watches the collection list, the expanded set, the selected collection, the signed-in user
// and the section counts for as long as the application runs, and rebuilds the rows on every
// change of any of them (the tree itself only when the list, the user or their rights change).

#include "organisation/core/collection_tree.h"
#include "organisation/core/collection_tree_model.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace tavrin {

class CanEditCardProvider;
class CardListNotifier;
class CollectionListNotifier;
class CurrentUserProvider;
class ExpandedCollectionsNotifier;
class SectionCountsProvider;
class SelectedCollectionProvider;
class SnackBarController;

class CollectionPanelState : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(CollectionPanel)
    QML_SINGLETON
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(CollectionTreeModel *treeRows READ treeRows CONSTANT)
    Q_PROPERTY(CollectionTreeModel *menuRows READ menuRows CONSTANT)
    // The menu offers "Создать коллекцию" when the user has none of their own.
    Q_PROPERTY(bool hasOwnCollections READ hasOwnCollections NOTIFY rowsChanged)
    Q_PROPERTY(QString selectedId READ selectedId NOTIFY selectionChanged)

public:
    enum Status { Loading, Ready, Error };
    Q_ENUM(Status)

    struct Sources {
        CollectionListNotifier &collections;
        ExpandedCollectionsNotifier &expanded;
        SelectedCollectionProvider &selected;
        CurrentUserProvider &user;
        SectionCountsProvider &counts;
        CardListNotifier &cards;
        SnackBarController *snackBars = nullptr;
        // The user's rights in shared collections; without it only their own collections take drops.
        CanEditCardProvider *canEdit = nullptr;
    };

    explicit CollectionPanelState(Sources sources, QObject *parent = nullptr);
    static CollectionPanelState *create(QQmlEngine *, QJSEngine *);

    Status status() const noexcept { return m_status; }
    CollectionTreeModel *treeRows() { return &m_treeRows; }
    CollectionTreeModel *menuRows() { return &m_menuRows; }
    bool hasOwnCollections() const noexcept { return m_hasOwn; }
    QString selectedId() const;

    // "Повторить" after a failed load.
    Q_INVOKABLE void retry();
    Q_INVOKABLE void toggleExpanded(const QString &id);
    Q_INVOKABLE void collapseAll();
    // A tap on a collection row; the view navigates to its page.
    Q_INVOKABLE void select(const QString &id);
    // A tap on one of the side panel's section rows.
    Q_INVOKABLE void clearSelection();
    // Whether cards may be dropped on this collection: the user's own collections and those
    // shared with them as editor; a viewer's write would only be refused.
    Q_INVOKABLE bool acceptsDrop(const QString &collectionId) const;
    // Cards dropped on a row: moves them (not awaited) and says so at once.
    Q_INVOKABLE void dropCards(const QStringList &cardIds, const QString &collectionId);
    Q_INVOKABLE QString iconFor(const QString &iconName) const;

signals:
    void statusChanged();
    void rowsChanged();
    void selectionChanged();

private:
    void rebuild();
    std::vector<Collection> writableAmong(const std::vector<Collection> &collections) const;

    Sources m_sources;
    Status m_status = Loading;
    bool m_hasOwn = false;
    CollectionTreeIndex m_index;
    bool m_indexStale = true;
    QHash<QString, int> m_counts;
    bool m_countsStale = true;
    CollectionTreeModel m_treeRows;
    CollectionTreeModel m_menuRows;
};

// The snack bar after cards were dropped on a collection.
QString movedToCollectionMessage(const QString &collectionName);

} // namespace tavrin
