#pragma once

// The navigation badges: how many cards each section and each collection holds.

#include <map>
#include <string>

namespace tavrin {

struct SectionCounts {
    int total = 0;
    int favorites = 0;
    int notes = 0;
    int unsorted = 0; // cards without a collection
    std::map<std::string, int> perCollection;

    friend bool operator==(const SectionCounts &, const SectionCounts &) = default;
};

} // namespace tavrin
