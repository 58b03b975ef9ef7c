#pragma once

// Rules of the card list layouts: which layout a view mode and the reorder right give, how many
// columns the window width allows, the index convention of a drop in the reorderable list and
// when the list asks for the next page.

#include "models/collection.h"

#include <QString>

namespace tavrin {

// "list", "list-reorder", "grid", "masonry" or "headlines". A change of key cross-fades.
QString cardLayoutKey(ViewMode mode, bool reorderable);

// Grid and masonry columns by the width of the window (not of the view): 2 below 600, 3 below
// 900, 4 from 900.
int cardGridColumns(double windowWidth);

// A row dragged from `from` to the place `to` (both indices of the list as it is shown) is
// reported with the new index counted before the dragged row is removed: one place down from 0
// is 2, after the last of 5 rows is 5. A row dropped where it was gives `from`.
int reorderDropIndex(int from, int to);
// The place in the list after the move, back from the reported index.
int reorderTargetIndex(int from, int reported);

// Distance from the end of the scrollable content within which the next page is asked for.
inline constexpr double kLoadMoreDistance = 400.0;

// Whether a list scrolled to `offset` (of `maxExtent` it can scroll) is near enough to its end
// to ask for more. Content shorter than the view (no extent) is always at its end.
bool isNearListEnd(double offset, double maxExtent, double distance = kLoadMoreDistance);

} // namespace tavrin
