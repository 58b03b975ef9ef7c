import QtQuick
import QtQuick.Controls
import Tavrin.Theme

// The grid layout: tall tiles in cells of width to height 0.75, 12 pixels apart and from the
// edges; the columns follow the window's width.
GridView {
    id: grid

    required property Item cardsView
    readonly property Flickable flickable: grid
    readonly property int columns: cardsView.columns
    readonly property real gap: 12
    readonly property real tileWidth: Math.max(1, (width - 2 * gap - (columns - 1) * gap) / columns)

    objectName: "cardGridLayout"
    model: cardsView.model
    // Each cell carries the gap on its right and bottom; the left margin carries the first one.
    leftMargin: gap
    topMargin: gap
    bottomMargin: cardsView.endMargin
    cellWidth: tileWidth + gap
    cellHeight: tileWidth / 0.75 + gap
    boundsBehavior: Flickable.DragOverBounds
    clip: true
    reuseItems: true

    ScrollBar.vertical: ScrollBar { }

    delegate: Item {
        id: cell

        required property var model
        required property int index

        width: grid.cellWidth
        height: grid.cellHeight

        CardTile {
            width: grid.tileWidth
            height: grid.tileWidth / 0.75
            clip: true
            card: cell.model
            favoriteAction: grid.cardsView.favoriteAction
            deleteAction: grid.cardsView.deleteAction
            editAction: grid.cardsView.editAction
            selected: grid.cardsView.selectedSet[cell.model.cardId] === true
            selectionMode: grid.cardsView.selectionMode
            longPressAction: grid.cardsView.longPressFor(cell.model.cardId)
            tapSelectAction: grid.cardsView.tapSelectFor(cell.model.cardId)
            canEdit: grid.cardsView.canEditCard(cell.model.cardId)
        }
    }
}
