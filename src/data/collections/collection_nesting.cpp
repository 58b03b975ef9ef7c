#include "data/collections/collection_nesting.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

namespace tavrin {

std::vector<NestedCollection> collectionsInTreeOrder(const std::vector<Collection> &collections) {
    const std::size_t count = collections.size();
    std::unordered_map<std::string_view, std::size_t> indexOf;
    indexOf.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        indexOf.emplace(collections[i].id, i);
    }
    // Children in list order, and the roots: no parent, or a parent the list does not hold.
    std::vector<std::vector<std::size_t>> children(count);
    std::vector<std::size_t> roots;
    for (std::size_t i = 0; i < count; ++i) {
        const std::optional<std::string> &parent = collections[i].parentId;
        const auto found = parent ? indexOf.find(*parent) : indexOf.end();
        if (found == indexOf.end() || found->second == i) {
            roots.push_back(i);
        } else {
            children[found->second].push_back(i);
        }
    }
    std::vector<NestedCollection> ordered;
    ordered.reserve(count);
    std::vector<bool> placed(count, false);
    // Depth first without recursion: a deep chain cannot exhaust the stack.
    std::vector<std::pair<std::size_t, int>> pending;
    const auto walkFrom = [&](std::size_t root) {
        pending.emplace_back(root, 0);
        while (!pending.empty()) {
            const auto [index, depth] = pending.back();
            pending.pop_back();
            if (placed[index]) {
                continue;
            }
            placed[index] = true;
            ordered.push_back({&collections[index], std::min(depth, kMaxDrawnCollectionDepth)});
            const std::vector<std::size_t> &below = children[index];
            for (auto child = below.rbegin(); child != below.rend(); ++child) {
                pending.emplace_back(*child, depth + 1);
            }
        }
    };
    for (const std::size_t root : roots) {
        walkFrom(root);
    }
    // What no root reaches lies on a cycle of parents.
    for (std::size_t i = 0; i < count; ++i) {
        if (!placed[i]) {
            walkFrom(i);
        }
    }
    return ordered;
}

} // namespace tavrin
