#pragma once

// The collections as a tree, flattened the way the side panel draws it: each collection followed
// by its children (in list order), with its depth. Pickers that offer collections show the same
// nesting.

#include "models/collection.h"

#include <vector>

namespace tavrin {

struct NestedCollection {
    const Collection *collection = nullptr; // into the list given
    int depth = 0;
};

// The deepest nesting drawn; deeper collections are drawn at this depth.
inline constexpr int kMaxDrawnCollectionDepth = 8;

// `collections` in tree order. A collection whose parent is not in the list stands at the top
// level; collections caught in a parent cycle follow at the top level too, so none is lost.
// Linear in the number of collections.
std::vector<NestedCollection> collectionsInTreeOrder(const std::vector<Collection> &collections);

} // namespace tavrin
