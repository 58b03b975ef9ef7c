import QtQuick
import QtQuick.Controls
import Tavrin.Theme

// The headlines layout: one line per card, divided by lines inset 16 at both ends.
ListView {
    id: list

    required property Item cardsView
    readonly property Flickable flickable: list

    objectName: "headlineListLayout"
    model: cardsView.model
    topMargin: 4
    bottomMargin: 4 + cardsView.endMargin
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
        height: divider.height + row.height

        HeadlineRow {
            id: row
            y: divider.height
            width: parent.width
            height: implicitHeight
            card: cell.model
            selected: list.cardsView.selectedSet[cell.model.cardId] === true
            selectionMode: list.cardsView.selectionMode
            longPressAction: list.cardsView.longPressFor(cell.model.cardId)
            tapSelectAction: list.cardsView.tapSelectFor(cell.model.cardId)
        }
        Rectangle {
            id: divider
            x: 16
            width: parent.width - 32
            height: cell.index > 0 ? 1 : 0
            visible: height > 0
            color: Theme.divider
        }
    }
}
