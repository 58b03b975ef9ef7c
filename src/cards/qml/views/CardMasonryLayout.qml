import QtQuick
import Tavrin.Theme

// The masonry layout: tall tiles at their natural heights, 12 pixels apart and from the edges;
// the columns follow the window's width.
MasonryView {
    id: masonry

    required property Item cardsView
    readonly property Flickable flickable: masonry

    objectName: "cardMasonryLayout"
    model: cardsView.model
    columns: cardsView.columns
    columnSpacing: 12
    rowSpacing: 12
    padding: 12
    bottomMargin: cardsView.endMargin

    delegate: Item {
        id: cell

        required property var model
        required property int index

        implicitHeight: tile.implicitHeight

        CardTile {
            id: tile
            width: parent.width
            height: implicitHeight
            card: cell.model
            favoriteAction: masonry.cardsView.favoriteAction
            deleteAction: masonry.cardsView.deleteAction
            editAction: masonry.cardsView.editAction
            selected: masonry.cardsView.selectedSet[cell.model.cardId] === true
            selectionMode: masonry.cardsView.selectionMode
            longPressAction: masonry.cardsView.longPressFor(cell.model.cardId)
            tapSelectAction: masonry.cardsView.tapSelectFor(cell.model.cardId)
            canEdit: masonry.cardsView.canEditCard(cell.model.cardId)
        }
    }
}
