#pragma once

// The multi-selection of cards shared by the card lists, the collection page, the trash and the
// shell's shortcuts: card ids only (which cards they are is looked up in the list that shows
// them) and whether selection mode is on.

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tavrin {

struct CardSelection {
    std::set<std::string> selectedIds{};
    // While on, a tap on a card toggles it instead of opening it.
    bool selectionMode = false;

    bool operator==(const CardSelection &) const = default;
};

// The given mode, and the given ids or else the old ones.
CardSelection copyCardSelectionWith(const CardSelection &selection, bool selectionMode,
                                    std::optional<std::set<std::string>> ids = std::nullopt);

// The operations, as pure functions of the current value.
CardSelection clearedCardSelection();
// Every given id once; mode on exactly when the list is not empty.
CardSelection allCardsSelected(const std::vector<std::string> &ids);
// The id added or removed; mode on exactly when something stays selected.
CardSelection cardSelectionToggled(const CardSelection &selection, const std::string &id);
// Mode on, ids unchanged.
CardSelection cardSelectionStarted(const CardSelection &selection);

} // namespace tavrin
