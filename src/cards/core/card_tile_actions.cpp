#include "cards/core/card_tile_actions.h"

namespace tavrin {

TileActions tileActions(const TileContext &context) {
    const bool favorite = context.canEdit && context.hasFavoriteAction;
    const bool edit = context.canEdit && context.hasEditAction;
    const bool remove = context.canEdit && context.hasDeleteAction;
    // Swipe, drag and the hover actions all belong to the row outside selection mode, and only
    // exist when there is something to edit or delete.
    const bool rowActions = !context.selectionMode && (edit || remove);
    const bool hoverActions = rowActions && context.hovered;
    return TileActions{
        .starButton = favorite,
        .plainStar = !favorite && context.isFavorite,
        .editButton = hoverActions && edit,
        .deleteButton = hoverActions && remove,
        .swipe = rowActions,
        .drag = rowActions,
        .selectionMark = context.selectionMode,
    };
}

} // namespace tavrin
