#pragma once

// Which controls a card tile offers, from the callbacks its list gave it, the user's right to
// change the card, selection mode and the pointer. A card the user may not change offers nothing
// that changes it, whatever callbacks the list passed.

namespace tavrin {

struct TileContext {
    bool canEdit = true;
    bool hasFavoriteAction = false;
    bool hasEditAction = false;
    bool hasDeleteAction = false;
    bool isFavorite = false;
    bool selectionMode = false;
    bool hovered = false;
};

struct TileActions {
    bool starButton = false;   // toggles the favourite flag
    bool plainStar = false;    // a favourite shown without a way to change it
    bool editButton = false;   // among the hover actions
    bool deleteButton = false; // among the hover actions
    bool swipe = false;        // the list row's swipe pane
    bool drag = false;         // the list row as a drag source
    bool selectionMark = false;

    bool operator==(const TileActions &) const = default;
};

TileActions tileActions(const TileContext &context);

} // namespace tavrin
