import QtQuick
import QtQuick.Controls
import Tavrin.Theme
import Tavrin.Common
import Tavrin.CardsCore

// The list layout when the cards may be reordered: each row carries a drag handle at its end.
// Dragging a row by it lifts the row (raised, rounded), the rows it passes make room, and the
// drop reports the old index and the new one counted before the row leaves its place
// (CardDisplay.reorderDropIndex). Near the top or bottom edge the list scrolls along.
ListView {
    id: list

    required property Item cardsView
    readonly property Flickable flickable: list

    // The row being dragged, its place while the drag goes on, and its height.
    property int dragFrom: -1
    property int dragTo: -1
    property real dragHeight: 0
    // The dragged row's top in content coordinates.
    property real dragTop: 0
    // Pointer y in the list's own coordinates, for scrolling along.
    property real pointerY: 0

    signal dropped(int from, int reported)

    objectName: "reorderableCardList"
    model: cardsView.model
    topMargin: 8
    bottomMargin: 8 + cardsView.endMargin
    boundsBehavior: Flickable.DragOverBounds
    clip: true
    interactive: dragFrom < 0

    ScrollBar.vertical: ScrollBar { }

    // The place whose slot holds content y `y` while the rows other than the dragged one stand
    // where they were.
    function placeAt(y) {
        const center = y + dragHeight / 2
        let place = indexAt(width / 2, center)
        if (place < 0)
            place = center < originY + topMargin ? 0 : count - 1
        return Math.max(0, Math.min(count - 1, place))
    }

    function beginDrag(index, rowTop, rowHeight, pointer) {
        dragFrom = index
        dragTo = index
        dragHeight = rowHeight
        dragTop = rowTop
        pointerY = pointer
    }

    function moveDrag(top, pointer) {
        dragTop = top
        pointerY = pointer
        dragTo = placeAt(top)
    }

    function endDrag() {
        const from = dragFrom
        const to = dragTo
        dragFrom = -1
        dragTo = -1
        if (from >= 0 && to >= 0 && to !== from) {
            const reported = CardDisplay.reorderDropIndex(from, to)
            dropped(from, reported)
            if (typeof cardsView.reorderAction === "function")
                cardsView.reorderAction(from, reported)
        }
    }

    Timer {
        // Scrolls while the pointer sits near an edge during a drag.
        interval: 16
        repeat: true
        running: list.dragFrom >= 0
        onTriggered: {
            const edge = 48
            let step = 0
            if (list.pointerY < edge)
                step = -Math.ceil((edge - list.pointerY) / 4)
            else if (list.pointerY > list.height - edge)
                step = Math.ceil((list.pointerY - (list.height - edge)) / 4)
            if (step === 0)
                return
            const top = list.originY - list.topMargin
            const bottom = Math.max(top, list.originY + list.contentHeight + list.bottomMargin - list.height)
            const before = list.contentY
            list.contentY = Math.max(top, Math.min(bottom, list.contentY + step))
            list.moveDrag(list.dragTop + (list.contentY - before), list.pointerY)
        }
    }

    delegate: Item {
        id: cell

        required property var model
        required property int index

        readonly property bool isDragged: list.dragFrom === index
        // Rows between the dragged row's old and new place move by its height to make room.
        readonly property real shift: {
            if (list.dragFrom < 0 || isDragged)
                return 0
            if (list.dragFrom < index && index <= list.dragTo)
                return -list.dragHeight
            if (list.dragTo <= index && index < list.dragFrom)
                return list.dragHeight
            return 0
        }

        width: ListView.view.width
        height: tile.height
        z: isDragged ? 10 : 0

        transform: Translate {
            y: cell.isDragged ? list.dragTop - cell.y : cell.shift

            Behavior on y {
                enabled: !cell.isDragged && list.dragFrom >= 0
                NumberAnimation { duration: 150; easing.type: Easing.OutCubic }
            }
        }

        RaisedSurface {
            anchors.fill: parent
            radius: 8
            color: Theme.surfaceContainerLow
            elevation: cell.isDragged ? 4 : 0
            opacity: cell.isDragged ? 1 : 0

            Behavior on opacity { NumberAnimation { duration: 200 } }
        }

        CompactCardTile {
            id: tile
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
            trailingInset: handle.width
            backdrop: cell.isDragged ? Theme.surfaceContainerLow : Theme.background
        }

        Item {
            id: handle
            objectName: "dragHandle"
            anchors.right: parent.right
            width: 40
            height: parent.height

            Icon {
                anchors.centerIn: parent
                name: "drag_handle"
                size: 24
                color: Theme.onSurfaceVariant
            }

            MouseArea {
                id: handleArea

                property real grab: 0

                anchors.fill: parent
                cursorShape: list.dragFrom >= 0 ? Qt.ClosedHandCursor : Qt.OpenHandCursor
                preventStealing: true
                onPressed: (mouse) => {
                    const p = mapToItem(list.contentItem, mouse.x, mouse.y)
                    grab = p.y - cell.y
                    list.beginDrag(cell.index, cell.y, cell.height, mapToItem(list, mouse.x, mouse.y).y)
                }
                onPositionChanged: (mouse) => {
                    if (list.dragFrom !== cell.index)
                        return
                    const p = mapToItem(list.contentItem, mouse.x, mouse.y)
                    list.moveDrag(p.y - grab, mapToItem(list, mouse.x, mouse.y).y)
                }
                onReleased: list.endDrag()
                onCanceled: list.endDrag()
            }
        }
    }
}
