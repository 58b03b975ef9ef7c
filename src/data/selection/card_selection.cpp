/*
 * Implements the selection operations as functions that return a new value and leave the given one
 * unchanged.
 */
#include "data/selection/card_selection.h"

namespace tavrin {

CardSelection copyCardSelectionWith(const CardSelection &selection, bool selectionMode,
                                    std::optional<std::set<std::string>> ids) {
    return CardSelection{ids ? std::move(*ids) : selection.selectedIds, selectionMode};
}

CardSelection clearedCardSelection() {
    return CardSelection{};
}

CardSelection allCardsSelected(const std::vector<std::string> &ids) {
    // Duplicates collapse in the set: ids a, a, b give {a, b} with mode on; an empty list gives
    // mode off.
    return CardSelection{std::set<std::string>(ids.begin(), ids.end()), !ids.empty()};
}

CardSelection cardSelectionToggled(const CardSelection &selection, const std::string &id) {
    std::set<std::string> ids = selection.selectedIds;
    // erase returns 0 when the id was absent, so it is inserted; toggling a in {a} leaves {} and
    // turns the mode off.
    if (ids.erase(id) == 0) {
        ids.insert(id);
    }
    const bool mode = !ids.empty();
    return copyCardSelectionWith(selection, mode, std::move(ids));
}

CardSelection cardSelectionStarted(const CardSelection &selection) {
    return copyCardSelectionWith(selection, true);
}

} // namespace tavrin
