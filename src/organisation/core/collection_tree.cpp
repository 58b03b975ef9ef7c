/*
 * Prepares the collection list once as an index of per-collection rows linked by list positions,
 * then flattens it into list-view rows on demand. buildForest splits the list into own and shared
 * collections and groups the own ones by parent. It then walks down from each top-level
 * collection, placing a collection only the first time it is reached. Own collections left
 * unplaced belong to a ring of parents and are promoted to roots. The index constructor turns the
 * forest's pointers into list positions. flatten walks the roots with an explicit stack, then adds
 * the shared section. The free functions build a throwaway index from CollectionTreeInputs.
 */
#include "organisation/core/collection_tree.h"

#include <QSet>
#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace tavrin {

namespace {

// The own collections as a forest: each collection placed exactly once, under the parent the walk
// reached it from.
struct Forest {
    // Pointers into the caller's list, so the forest is only valid while that vector is alive and
    // unchanged.
    std::vector<const Collection *> roots;
    std::unordered_map<const Collection *, std::vector<const Collection *>> children;
    std::vector<const Collection *> shared;
};

// An empty owner id makes every collection the user's own.
bool isOwn(const Collection &collection, const std::string &ownerId) {
    return ownerId.empty() || collection.userId == ownerId;
}

Forest buildForest(const std::vector<Collection> &collections, const std::string &ownerId) {
    Forest forest;
    std::vector<const Collection *> own;
    std::unordered_map<std::string, const Collection *> ownById;
    for (const Collection &collection : collections) {
        if (isOwn(collection, ownerId)) {
            own.push_back(&collection);
            ownById.emplace(collection.id, &collection);
        } else {
            forest.shared.push_back(&collection);
        }
    }
    // Children by parent, in list order.
    std::unordered_map<std::string, std::vector<const Collection *>> byParent;
    std::vector<const Collection *> tops;
    for (const Collection *collection : own) {
        // Self-parented collections and those whose parent is not an own collection (shared or
        // absent) go to the top. Example: an own collection whose parent is a shared one becomes a
        // root.
        const bool placedUnderParent = collection->parentId && *collection->parentId != collection->id &&
                                       ownById.contains(*collection->parentId);
        if (placedUnderParent) {
            byParent[*collection->parentId].push_back(collection);
        } else {
            tops.push_back(collection);
        }
    }
    std::unordered_set<const Collection *> placed;
    // Walks down from `root`, placing every collection reached for the first time.
    const auto walk = [&](const Collection *root) {
        // The root is marked first, so a ring leading back to it cannot place it again as a child.
        placed.insert(root);
        std::vector<const Collection *> pending{root};
        while (!pending.empty()) {
            const Collection *node = pending.back();
            pending.pop_back();
            const auto found = byParent.find(node->id);
            if (found == byParent.end()) {
                continue;
            }
            // Any node found in byParent gets an entry, which may stay empty when all its children
            // were placed elsewhere; flatten then treats it as a leaf.
            std::vector<const Collection *> &kids = forest.children[node];
            for (const Collection *child : found->second) {
                // The first parent to reach a child keeps it; later arrivals through a ring are
                // dropped.
                if (placed.insert(child).second) {
                    kids.push_back(child);
                    pending.push_back(child);
                }
            }
        }
    };
    for (const Collection *top : tops) {
        forest.roots.push_back(top);
        walk(top);
    }
    // What no top-level collection reaches sits in a ring of parents: its first member in list
    // order stands at the top level, so nothing vanishes. Roots keep list order among themselves.
    for (const Collection *collection : own) {
        if (!placed.contains(collection)) {
            forest.roots.push_back(collection);
            walk(collection);
        }
    }
    // Roots are only out of list order when ring roots were appended after the tops.
    if (forest.roots.size() > tops.size()) {
        std::unordered_map<const Collection *, std::size_t> position;
        for (std::size_t i = 0; i < own.size(); ++i) {
            position.emplace(own[i], i);
        }
        // Example: own list [A (ring), T, B (ring, under A)]. roots is [T, A], and sorting by list
        // position gives [A, T].
        std::stable_sort(forest.roots.begin(), forest.roots.end(),
                         [&position](const Collection *a, const Collection *b) {
                             // at() always finds a key because every root comes from the own list.
                             return position.at(a) < position.at(b);
                         });
    }
    return forest;
}

} // namespace

CollectionTreeIndex::CollectionTreeIndex(const std::vector<Collection> &collections, const QString &ownerId,
                                         const std::vector<Collection> *writable) {
    // Ids of writable collections; rows whose id is missing take no drops, and so does every row
    // when writable is null.
    QSet<QString> writableIds;
    if (writable) {
        writableIds.reserve(static_cast<qsizetype>(writable->size()));
        for (const Collection &collection : *writable) {
            writableIds.insert(QString::fromStdString(collection.id));
        }
    }
    m_rows.reserve(collections.size());
    for (const Collection &collection : collections) {
        CollectionTreeRow row;
        row.id = QString::fromStdString(collection.id);
        row.name = QString::fromStdString(collection.name);
        // The row stores the glyph, not the stored icon name.
        row.icon = collectionIconByName(QString::fromStdString(collection.icon));
        row.color = QString::fromStdString(collection.color);
        row.acceptsDrop = writableIds.contains(row.id);
        m_rows.push_back(std::move(row));
    }
    const Forest forest = buildForest(collections, ownerId.toStdString());
    // Forest pointers address elements of `collections`, so the difference from data() is each
    // one's list position.
    const auto indexOf = [&collections](const Collection *collection) {
        return static_cast<int>(collection - collections.data());
    };
    // Every collection gets a children slot, which stays empty for leaves and shared collections.
    m_children.resize(collections.size());
    for (const Collection *root : forest.roots) {
        m_roots.push_back(indexOf(root));
    }
    // The unordered iteration order does not matter, since each parent's child list keeps its own
    // order.
    for (const auto &[parent, kids] : forest.children) {
        std::vector<int> &children = m_children[static_cast<std::size_t>(indexOf(parent))];
        for (const Collection *kid : kids) {
            children.push_back(indexOf(kid));
        }
    }
    for (const Collection *collection : forest.shared) {
        m_shared.push_back(indexOf(collection));
    }
}

// `expandAll`: the menu's tree, which has no collapsing.
std::vector<CollectionTreeRow> CollectionTreeIndex::flatten(const QSet<QString> *expanded,
                                                            const std::optional<QString> &selectedId,
                                                            const QHash<QString, int> *counts) const {
    std::vector<CollectionTreeRow> rows;
    // Each call copies the prepared row and sets only what depends on the view: kind, depth,
    // selection and, for the menu, the count.
    const auto rowAt = [&](int index, CollectionTreeRow::Kind kind, int depth) {
        CollectionTreeRow row = m_rows[static_cast<std::size_t>(index)];
        row.kind = kind;
        row.depth = depth;
        row.selected = selectedId && *selectedId == row.id;
        if (counts) {
            // A collection missing from counts shows 0.
            row.count = counts->value(row.id, 0);
        }
        return row;
    };
    struct Pending {
        int index;
        int depth;
    };
    std::vector<Pending> pending;
    // Roots are pushed in reverse, so the stack pops them in list order.
    for (auto root = m_roots.rbegin(); root != m_roots.rend(); ++root) {
        pending.push_back({*root, 0});
    }
    while (!pending.empty()) {
        const Pending next = pending.back();
        pending.pop_back();
        const std::vector<int> &kids = m_children[static_cast<std::size_t>(next.index)];
        CollectionTreeRow row = rowAt(next.index, CollectionTreeRow::Kind::Collection, next.depth);
        row.hasChildren = !kids.empty();
        // A null set means every row is open, as in the menu. Leaves also report whether they are
        // in the set.
        row.expanded = expanded == nullptr || expanded->contains(row.id);
        // A collapsed node's whole subtree is left out of the rows.
        const bool open = row.hasChildren && row.expanded;
        rows.push_back(std::move(row));
        if (open) {
            // Reverse pushing gives pre-order. Example: R has children [a, b]; b and a are pushed,
            // a pops next, and a's children come before b.
            for (auto kid = kids.rbegin(); kid != kids.rend(); ++kid) {
                pending.push_back({*kid, next.depth + 1});
            }
        }
    }
    // The heading appears only when there is something shared. Shared rows sit at depth 0 and
    // never have children.
    if (!m_shared.empty()) {
        CollectionTreeRow header;
        header.kind = CollectionTreeRow::Kind::SharedHeader;
        header.name = QStringLiteral("Совместные");
        rows.push_back(std::move(header));
        for (const int index : m_shared) {
            rows.push_back(rowAt(index, CollectionTreeRow::Kind::Shared, 0));
        }
    }
    return rows;
}

std::vector<CollectionTreeRow> CollectionTreeIndex::treeRows(const QStringList &expanded,
                                                             const std::optional<QString> &selectedId) const {
    // A set makes each expansion test a lookup instead of a list scan.
    const QSet<QString> open(expanded.cbegin(), expanded.cend());
    return flatten(&open, selectedId, nullptr);
}

std::vector<CollectionTreeRow> CollectionTreeIndex::menuRows(const QHash<QString, int> &counts,
                                                             const std::optional<QString> &selectedId) const {
    std::vector<CollectionTreeRow> rows = flatten(nullptr, selectedId, &counts);
    // The menu takes no drops.
    for (CollectionTreeRow &row : rows) {
        // Applied after flattening, overriding the index's drop flags.
        row.acceptsDrop = false;
    }
    return rows;
}

QString collectionIconByName(const QString &name) {
    static const QHash<QString, QString> glyphs{
        {QStringLiteral("folder"), QStringLiteral("folder_open")},
        {QStringLiteral("star"), QStringLiteral("star_border")},
        {QStringLiteral("bookmark"), QStringLiteral("bookmark_border")},
        {QStringLiteral("work"), QStringLiteral("work_outline")},
        {QStringLiteral("code"), QStringLiteral("code")},
        {QStringLiteral("music"), QStringLiteral("music_note")},
        {QStringLiteral("movie"), QStringLiteral("movie")},
        {QStringLiteral("shopping_cart"), QStringLiteral("shopping_cart")},
        {QStringLiteral("school"), QStringLiteral("school")},
        {QStringLiteral("travel"), QStringLiteral("flight")},
    };
    // Unknown names, including empty text, fall back to the folder glyph.
    return glyphs.value(name, QStringLiteral("folder_open"));
}

std::vector<CollectionTreeRow> collectionTreeRows(const CollectionTreeInputs &inputs) {
    if (inputs.collections == nullptr) {
        return {};
    }
    // No writable list is passed, so none of these rows take drops.
    return CollectionTreeIndex(*inputs.collections, inputs.ownerId)
        .treeRows(inputs.expanded, inputs.selectedId);
}

std::vector<CollectionTreeRow> collectionMenuRows(const CollectionTreeInputs &inputs,
                                                  const QHash<QString, int> &counts) {
    if (inputs.collections == nullptr) {
        return {};
    }
    return CollectionTreeIndex(*inputs.collections, inputs.ownerId).menuRows(counts, inputs.selectedId);
}

bool hasOwnCollections(const CollectionTreeInputs &inputs) {
    if (inputs.collections == nullptr) {
        return false;
    }
    const std::string ownerId = inputs.ownerId.toStdString();
    // Any own collection ends up as a root or below one, since ring members are promoted, so this
    // agrees with the index's root test without building it.
    return std::any_of(inputs.collections->begin(), inputs.collections->end(),
                       [&ownerId](const Collection &collection) { return isOwn(collection, ownerId); });
}

} // namespace tavrin
