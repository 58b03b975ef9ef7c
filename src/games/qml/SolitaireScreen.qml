import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrin.Theme
import Tavrin.Common
import Tavrin.GamesCore

// "/games/solitaire": Klondike, one card drawn at a time. Cards and runs move by drag and drop, a
// double click sends a card to its foundation; Space draws from the stock, Ctrl+Z or Backspace
// takes a move back.
Page {
    id: root

    property var page: ({})
    // The footer every page places at its bottom (the page table gives it).
    property Component footerComponent: null
    readonly property alias gameState: solitaire
    readonly property alias table: table
    // In a narrow window the moves and wins leave the app bar to the title and go above the table.
    readonly property bool narrow: width < 480

    objectName: "solitaireScreen"
    focus: true
    background: Rectangle { color: Theme.background }
    header: AppBar {
        title: "Косынка"
        minimumTitleWidth: 90

        Text {
            objectName: "solitaireScore"
            visible: !root.narrow
            rightPadding: 4
            text: solitaire.scoreText
            textFormat: Text.PlainText
            font: Theme.titleSmall
            color: Theme.onSurfaceVariant
        }
        IconButton {
            objectName: "solitaireUndo"
            iconName: "undo"
            tip: "Отменить ход"
            enabled: solitaire.canUndo
            onClicked: {
                solitaire.undo()
                root.forceActiveFocus()
            }
        }
        IconButton {
            objectName: "solitaireNewDeal"
            iconName: "replay"
            tip: "Новая раскладка"
            onClicked: {
                solitaire.newDeal()
                root.forceActiveFocus()
            }
        }
    }

    SolitaireState { id: solitaire }

    // A drag does not outlive the page or the window's focus.
    onVisibleChanged: if (!visible) table.cancelDrag()
    Window.onActiveChanged: if (!Window.active) table.cancelDrag()
    Component.onCompleted: forceActiveFocus()

    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Z && (event.modifiers & Qt.ControlModifier)) {
            solitaire.undo()
        } else if (event.modifiers & (Qt.ControlModifier | Qt.AltModifier | Qt.MetaModifier)) {
            return
        } else if (event.key === Qt.Key_Space) {
            solitaire.drawFromStock()
        } else if (event.key === Qt.Key_Backspace) {
            solitaire.undo()
        } else {
            return
        }
        event.accepted = true
    }

    Flickable {
        id: flick
        anchors.fill: parent
        contentHeight: content.implicitHeight + 16
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        interactive: !table.dragging

        ColumnLayout {
            id: content
            x: 8
            y: 8
            width: flick.width - 16
            spacing: 16

            Text {
                visible: root.narrow
                Layout.fillWidth: true
                text: solitaire.scoreText
                textFormat: Text.PlainText
                font: Theme.titleSmall
                color: Theme.onSurfaceVariant
            }

            Item {
                id: table
                objectName: "solitaireTable"
                Layout.fillWidth: true
                Layout.preferredHeight: tableauTop + solitaire.tableauExtent * cardHeight + 8

                readonly property real cardWidth: Math.max(1, Math.min((width - 64) / 7, 90))
                readonly property real cardHeight: cardWidth * 323 / 222
                readonly property real columnWidth: (width - 48) / 7
                readonly property real tableauTop: cardHeight + 12

                // The drag under way: its ref, where the pointer took the card, and the target
                // under the pointer with whether it takes the drag.
                property bool pressed: false
                property bool dragging: false
                property int dragPile: 0
                property int dragIndex: 0
                property point pressPoint
                property point dragOrigin
                property point pointer
                property var dragRun: []
                property string hoverKind: ""
                property int hoverIndex: -1
                property bool hoverAccepts: false

                function columnX(column) { return column * (columnWidth + 8) + (columnWidth - cardWidth) / 2 }
                function foundationX(foundation) { return width - (4 - foundation) * cardWidth - (3 - foundation) * 8 }
                function focusTable() { root.forceActiveFocus() }
                function drawFromStock() { solitaire.drawFromStock() }
                function autoMove(pile, index) { solitaire.autoMoveToFoundation(pile, index) }

                function pressCard(pile, index, point, origin) {
                    pressed = true
                    dragPile = pile
                    dragIndex = index
                    pressPoint = point
                    pointer = point
                    dragOrigin = origin
                }
                function moveDrag(point) {
                    if (!pressed)
                        return
                    pointer = point
                    if (!dragging && Math.abs(point.x - pressPoint.x) + Math.abs(point.y - pressPoint.y) > 4) {
                        dragRun = solitaire.dragRun(dragPile, dragIndex)
                        dragging = dragRun.length > 0
                    }
                    if (dragging)
                        updateHover()
                }
                function targetAt(point) {
                    if (point.y < cardHeight + 6) {
                        for (let f = 0; f < 4; ++f) {
                            if (point.x >= foundationX(f) - 4 && point.x <= foundationX(f) + cardWidth + 4)
                                return { kind: "foundation", index: f }
                        }
                        return { kind: "", index: -1 }
                    }
                    const column = Math.floor(point.x / (columnWidth + 8))
                    return column >= 0 && column < 7 ? { kind: "column", index: column } : { kind: "", index: -1 }
                }
                function updateHover() {
                    const target = targetAt(pointer)
                    if (target.kind === hoverKind && target.index === hoverIndex)
                        return
                    hoverKind = target.kind
                    hoverIndex = target.index
                    hoverAccepts = target.kind === "foundation"
                                   ? solitaire.canDropOnFoundation(dragPile, dragIndex, target.index)
                                   : target.kind === "column"
                                     ? solitaire.canDropOnTableau(dragPile, dragIndex, target.index) : false
                }
                function releaseDrag() {
                    if (dragging && hoverAccepts) {
                        if (hoverKind === "foundation")
                            solitaire.moveToFoundation(dragPile, dragIndex, hoverIndex)
                        else
                            solitaire.moveToTableau(dragPile, dragIndex, hoverIndex)
                    }
                    cancelDrag()
                }
                function cancelDrag() {
                    pressed = false
                    dragging = false
                    dragRun = []
                    hoverKind = ""
                    hoverIndex = -1
                    hoverAccepts = false
                }

                CardSlot {
                    objectName: "stockSlot"
                    width: table.cardWidth
                    height: table.cardHeight
                    iconName: solitaire.stockEmpty ? "refresh" : ""
                    MouseArea {
                        anchors.fill: parent
                        onClicked: {
                            root.forceActiveFocus()
                            solitaire.drawFromStock()
                        }
                    }
                }
                CardSlot {
                    x: table.cardWidth + 8
                    width: table.cardWidth
                    height: table.cardHeight
                }
                Repeater {
                    model: 4
                    CardSlot {
                        required property int index
                        objectName: "foundationSlot" + index
                        x: table.foundationX(index)
                        width: table.cardWidth
                        height: table.cardHeight
                        label: ["♠", "♥", "♦", "♣"][index]
                    }
                }
                Repeater {
                    model: 7
                    CardSlot {
                        required property int index
                        objectName: "columnSlot" + index
                        x: table.columnX(index)
                        y: table.tableauTop
                        width: table.cardWidth
                        height: table.cardHeight
                        highlighted: table.hoverAccepts && table.hoverKind === "column" && table.hoverIndex === index
                    }
                }

                Repeater {
                    objectName: "solitaireCards"
                    model: solitaire.cards
                    SolitaireCard { table: table }
                }

                // Over the foundation a card may go to: its top card or its empty place.
                Rectangle {
                    visible: table.hoverAccepts && table.hoverKind === "foundation"
                    x: table.foundationX(Math.max(0, table.hoverIndex))
                    z: 200
                    width: table.cardWidth
                    height: table.cardHeight
                    radius: 6
                    color: "transparent"
                    border.width: 2
                    border.color: "#FFC107"
                }

                // The dragged card or run, fanned downward, under the pointer.
                Item {
                    objectName: "solitaireDragRun"
                    visible: table.dragging
                    z: 300
                    x: table.dragOrigin.x + table.pointer.x - table.pressPoint.x
                    y: table.dragOrigin.y + table.pointer.y - table.pressPoint.y

                    Repeater {
                        model: table.dragRun
                        PlayingCardItem {
                            required property var modelData
                            required property int index
                            y: index * table.cardHeight * 0.3
                            width: table.cardWidth
                            height: table.cardHeight
                            suit: modelData.suit
                            rank: modelData.rank
                            faceUp: true
                            accentColor: Theme.primary
                        }
                    }
                }
            }

            ColumnLayout {
                objectName: "solitaireWin"
                visible: solitaire.won
                Layout.alignment: Qt.AlignHCenter
                spacing: 12

                Text {
                    Layout.alignment: Qt.AlignHCenter
                    text: solitaire.winText
                    textFormat: Text.PlainText
                    font: Theme.titleMedium
                    color: Theme.onSurface
                }
                FilledButton {
                    objectName: "solitaireWinNewDeal"
                    Layout.alignment: Qt.AlignHCenter
                    iconName: "replay"
                    text: "Новая раскладка"
                    onClicked: {
                        solitaire.newDeal()
                        root.forceActiveFocus()
                    }
                }
            }

            Loader {
                Layout.fillWidth: true
                sourceComponent: root.footerComponent
            }
        }
    }
}
