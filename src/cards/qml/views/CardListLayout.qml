import QtQuick
import QtQuick.Controls
import Tavrin.Theme

// The plain list layout: one list row per card, divided by lines that start after the picture.
ListView {
    id: list

    required property Item cardsView
    readonly property Flickable flickable: list

    objectName: "cardListLayout"
    model: cardsView.model
    topMargin: 8
    bottomMargin: 8 + cardsView.endMargin
    boundsBehavior: Flickable.DragOverBounds
    clip: true
    reuseItems: true

    ScrollBar.vertical: ScrollBar { }

    delegate: Item {
        id: cell

        required property var model
        required property int index

        width: ListView.view.width
        // The divider sits above every row but the first: a row never depends on the count.
        height: divider.height + tile.height

        CompactCardTile {
            id: tile
            y: divider.height
            width: parent.width
            height: implicitHeight
            card: cell.model
            favoriteAction: list.cardsView.favoriteAction
            deleteAction: list.cardsView.deleteAction
            editAction: list.cardsView.editAction
            selected: list.cardsView.selectedSet[cell.model.cardId] === true
            selectionMode: list.cardsView.selectionMode
            longPressAction: list.cardsView.longPressFor(cell.model.cardId)
            tapSelectAction: list.cardsView.tapSelectFor(cell.model.cardId)
            canEdit: list.cardsView.canEditCard(cell.model.cardId)
            listMoving: list.moving
        }
        Rectangle {
            id: divider
            x: 72
            width: parent.width - 72
            height: cell.index > 0 ? 1 : 0
            visible: height > 0
            color: Theme.divider
        }
    }
}
