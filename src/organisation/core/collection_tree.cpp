#include "organisation/core/collection_tree.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace tavrin {

namespace {

// The own collections as a forest: each collection placed exactly once, under the parent the walk
// reached it from.
struct Forest {
    std::vector<const Collection *> roots;
    std::unordered_map<const Collection *, std::vector<const Collection *>> children;
    std::vector<const Collection *> shared;
};

bool isOwn(const Collection &collection, const QString &ownerId) {
    return ownerId.isEmpty() || QString::fromStdString(collection.userId) == ownerId;
}

Forest buildForest(const CollectionTreeInputs &in) {
    Forest forest;
    if (in.collections == nullptr) {
        return forest;
    }
    std::vector<const Collection *> own;
    std::unordered_map<std::string, const Collection *> ownById;
    for (const Collection &collection : *in.collections) {
        if (isOwn(collection, in.ownerId)) {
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
        placed.insert(root);
        std::vector<const Collection *> pending{root};
        while (!pending.empty()) {
            const Collection *node = pending.back();
            pending.pop_back();
            const auto found = byParent.find(node->id);
            if (found == byParent.end()) {
                continue;
            }
            std::vector<const Collection *> &kids = forest.children[node];
            for (const Collection *child : found->second) {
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
    if (forest.roots.size() > tops.size()) {
        std::unordered_map<const Collection *, std::size_t> position;
        for (std::size_t i = 0; i < own.size(); ++i) {
            position.emplace(own[i], i);
        }
        std::stable_sort(forest.roots.begin(), forest.roots.end(),
                         [&position](const Collection *a, const Collection *b) {
                             return position.at(a) < position.at(b);
                         });
    }
    return forest;
}

CollectionTreeRow rowOf(const Collection &collection, CollectionTreeRow::Kind kind, int depth,
                        const CollectionTreeInputs &in) {
    CollectionTreeRow row;
    row.kind = kind;
    row.id = QString::fromStdString(collection.id);
    row.name = QString::fromStdString(collection.name);
    row.icon = collectionIconByName(QString::fromStdString(collection.icon));
    row.color = QString::fromStdString(collection.color);
    row.depth = depth;
    row.selected = in.selectedId && *in.selectedId == row.id;
    return row;
}

// `expandAll`: the menu's tree, which has no collapsing.
std::vector<CollectionTreeRow> flatten(const CollectionTreeInputs &in, const Forest &forest, bool expandAll,
                                       const QHash<QString, int> *counts) {
    std::vector<CollectionTreeRow> rows;
    struct Pending {
        const Collection *node;
        int depth;
    };
    std::vector<Pending> pending;
    for (auto root = forest.roots.rbegin(); root != forest.roots.rend(); ++root) {
        pending.push_back({*root, 0});
    }
    const std::vector<const Collection *> none;
    while (!pending.empty()) {
        const Pending next = pending.back();
        pending.pop_back();
        const auto found = forest.children.find(next.node);
        const std::vector<const Collection *> &kids = found == forest.children.end() ? none : found->second;
        CollectionTreeRow row = rowOf(*next.node, CollectionTreeRow::Kind::Collection, next.depth, in);
        row.hasChildren = !kids.empty();
        row.expanded = expandAll || in.expanded.contains(row.id);
        if (counts) {
            row.count = counts->value(row.id, 0);
        }
        const bool open = row.hasChildren && row.expanded;
        rows.push_back(std::move(row));
        if (open) {
            for (auto kid = kids.rbegin(); kid != kids.rend(); ++kid) {
                pending.push_back({*kid, next.depth + 1});
            }
        }
    }
    if (!forest.shared.empty()) {
        CollectionTreeRow header;
        header.kind = CollectionTreeRow::Kind::SharedHeader;
        header.name = QStringLiteral("Совместные");
        rows.push_back(std::move(header));
        for (const Collection *collection : forest.shared) {
            CollectionTreeRow row = rowOf(*collection, CollectionTreeRow::Kind::Shared, 0, in);
            if (counts) {
                row.count = counts->value(row.id, 0);
            }
            rows.push_back(std::move(row));
        }
    }
    return rows;
}

} // namespace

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
    return glyphs.value(name, QStringLiteral("folder_open"));
}

std::vector<CollectionTreeRow> collectionTreeRows(const CollectionTreeInputs &inputs) {
    return flatten(inputs, buildForest(inputs), false, nullptr);
}

std::vector<CollectionTreeRow> collectionMenuRows(const CollectionTreeInputs &inputs,
                                                  const QHash<QString, int> &counts) {
    return flatten(inputs, buildForest(inputs), true, &counts);
}

bool hasOwnCollections(const CollectionTreeInputs &inputs) {
    if (inputs.collections == nullptr) {
        return false;
    }
    return std::any_of(inputs.collections->begin(), inputs.collections->end(),
                       [&inputs](const Collection &collection) { return isOwn(collection, inputs.ownerId); });
}

} // namespace tavrin
