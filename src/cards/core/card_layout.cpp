/*
 * Pure helpers of the card list layout: the layout key, the grid column count, drop index
 * conversion and the load-more threshold test.
 */
#include "cards/core/card_layout.h"

#include "common/qml/breakpoints.h"

namespace tavrin {

QString cardLayoutKey(ViewMode mode, bool reorderable) {
    switch (mode) {
    case ViewMode::list:
        return reorderable ? QStringLiteral("list-reorder") : QStringLiteral("list");
    case ViewMode::grid:
        return QStringLiteral("grid");
    case ViewMode::masonry:
        return QStringLiteral("masonry");
    case ViewMode::headlines:
        return QStringLiteral("headlines");
    }
    // Reached only for a value outside the enumerators.
    return QStringLiteral("list");
}

int cardGridColumns(double windowWidth) {
    return Breakpoints::gridColumns(windowWidth);
}

int reorderDropIndex(int from, int to) {
    // Moving down reports one past the target: from 0 to 1 gives 2; moving up keeps it: from 3 to
    // 1 gives 1.
    return to > from ? to + 1 : to;
}

int reorderTargetIndex(int from, int reported) {
    // Inverse of reorderDropIndex: from 0, reported 2 gives 1.
    return reported > from ? reported - 1 : reported;
}

bool isNearListEnd(double offset, double maxExtent, double distance) {
    // With maxExtent 0 and offset 0, 0 >= -400 holds.
    return offset >= maxExtent - distance;
}

} // namespace tavrin
