#pragma once

// The collection tree as flat rows for a list view: the user's own collections nested by parent
// (each row with its depth, whether it has children and whether it is expanded), then, once, the
// collections shared with the user under their own heading. Built from the collection list on
// every change; the rows are plain values so that a model can patch only what changed.
//
// The tree never loses a collection and never loops: a collection whose parent is not among the
// user's own collections stands at the top level, and a ring of parents is cut where the walk
// first meets it (its first member in list order becomes a top-level node).

#include "models/collection.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace tavrin {

// The glyph (Material icon ligature) of a collection icon name; anything unknown is the folder.
QString collectionIconByName(const QString &name);

struct CollectionTreeRow {
    enum class Kind {
        Collection,   // one of the user's own collections
        SharedHeader, // the heading "Совместные" (with its divider)
        Shared,       // a collection shared with the user
    };

    Kind kind = Kind::Collection;
    QString id;
    QString name;
    QString icon;  // glyph
    QString color; // "#rrggbb" as stored
    int depth = 0;
    bool hasChildren = false;
    bool expanded = false;
    bool selected = false;
    // Cards may be dropped on it: the user's own collection, or one shared with them as editor.
    // Set by the panel, which knows the roles; the tree leaves it false.
    bool acceptsDrop = false;
    std::optional<int> count; // the menu's card count

    friend bool operator==(const CollectionTreeRow &, const CollectionTreeRow &) = default;
};

struct CollectionTreeInputs {
    // In list order.
    const std::vector<Collection> *collections = nullptr;
    // The signed-in user: collections of anyone else are shared ones. Empty: every collection
    // counts as the user's own.
    QString ownerId;
    QStringList expanded;
    std::optional<QString> selectedId;
};

// The collection list prepared once per change of the list, the user or their rights: the forest
// of the own collections, each row's texts and whether it takes drops. The panel's and the menu's
// rows are then read from it on every selection, expansion or count change without going through
// the list again.
class CollectionTreeIndex {
public:
    CollectionTreeIndex() = default;
    // `writable`: the collections the user may put cards into (their rows take drops); none when
    // not given.
    CollectionTreeIndex(const std::vector<Collection> &collections, const QString &ownerId,
                        const std::vector<Collection> *writable = nullptr);

    // The side panel's rows: the own tree as far as `expanded` opens it, then the shared section.
    std::vector<CollectionTreeRow> treeRows(const QStringList &expanded,
                                            const std::optional<QString> &selectedId) const;
    // The menu's rows: the own tree fully expanded with the card counts (0 when absent), then the
    // shared section.
    std::vector<CollectionTreeRow> menuRows(const QHash<QString, int> &counts,
                                            const std::optional<QString> &selectedId) const;
    bool hasOwnCollections() const noexcept { return !m_roots.empty(); }

private:
    std::vector<CollectionTreeRow> flatten(const QSet<QString> *expanded,
                                           const std::optional<QString> &selectedId,
                                           const QHash<QString, int> *counts) const;

    // Index-aligned with the list: each collection's row without its place in the tree.
    std::vector<CollectionTreeRow> m_rows;
    std::vector<std::vector<int>> m_children;
    std::vector<int> m_roots;
    std::vector<int> m_shared;
};

// The side panel's rows: the own tree as far as it is expanded, then the shared section when
// there is something shared.
std::vector<CollectionTreeRow> collectionTreeRows(const CollectionTreeInputs &inputs);

// The menu screen's rows: the own tree fully expanded, each row with its card count from
// `counts` (0 when absent), then the shared section.
std::vector<CollectionTreeRow> collectionMenuRows(const CollectionTreeInputs &inputs,
                                                  const QHash<QString, int> &counts);

// Whether the user has a top-level collection of their own (the menu's empty state otherwise).
bool hasOwnCollections(const CollectionTreeInputs &inputs);

} // namespace tavrin
