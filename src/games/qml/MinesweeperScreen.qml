import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrin.Theme
import Tavrin.Common
import Tavrin.GamesCore

// "/games/minesweeper": the board of the chosen level with the status line; the clock pauses
// while the page is hidden or the window is inactive. Keys: arrows move the cursor, Space
// reveals, F flags.
Page {
    id: root

    property var page: ({})
    // The footer every page places at its bottom (the page table gives it).
    property Component footerComponent: null
    readonly property alias gameState: mines
    readonly property var levelLabels: ["Новичок", "Любитель", "Профи"]
    readonly property bool shown: visible && Window.active
    // The cursor shows once the keyboard is used.
    property bool keyboardUsed: false

    objectName: "minesweeperScreen"
    focus: true
    background: Rectangle { color: Theme.background }
    header: AppBar {
        title: "Сапёр"

        IconButton {
            id: levelButton
            objectName: "minesLevelButton"
            iconName: "tune"
            tip: "Сложность"
            onClicked: levelMenu.open()

            Menu {
                id: levelMenu
                objectName: "minesLevelMenu"
                y: levelButton.height
                Repeater {
                    model: root.levelLabels.length
                    AppMenuItem {
                        required property int index
                        objectName: "minesLevel" + index
                        checkable: true
                        checked: index === mines.level
                        text: root.levelLabels[index]
                        onTriggered: {
                            mines.setLevel(index)
                            // A click toggles a checkable item: the mark follows the level again.
                            checked = Qt.binding(() => index === mines.level)
                            root.forceActiveFocus()
                        }
                    }
                }
            }
        }
        IconButton {
            objectName: "minesResetButton"
            iconName: "replay"
            tip: "Заново"
            onClicked: {
                mines.reset()
                root.forceActiveFocus()
            }
        }
    }

    MinesweeperState { id: mines }

    onShownChanged: mines.setShown(shown)
    Component.onCompleted: {
        mines.setShown(shown)
        forceActiveFocus()
    }

    Keys.onPressed: (event) => {
        if (event.modifiers & (Qt.ControlModifier | Qt.AltModifier | Qt.MetaModifier))
            return
        let handled = true
        switch (event.key) {
        case Qt.Key_Left: mines.moveCursor(-1, 0); break
        case Qt.Key_Right: mines.moveCursor(1, 0); break
        case Qt.Key_Up: mines.moveCursor(0, -1); break
        case Qt.Key_Down: mines.moveCursor(0, 1); break
        case Qt.Key_Space: mines.revealAtCursor(); break
        // F, and the same key of the Russian layout (А).
        case Qt.Key_F: case 0x0410: mines.flagAtCursor(); break
        default: handled = false
        }
        if (handled) {
            root.keyboardUsed = true
            event.accepted = true
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 8

        Text {
            objectName: "minesStatus"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: mines.statusText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.titleMedium
            color: Theme.onSurface
        }

        Item {
            id: boardArea
            Layout.fillWidth: true
            Layout.fillHeight: true

            readonly property real cellSize: Math.max(1, Math.min(width / mines.columns, height / mines.rows))

            Item {
                id: board
                objectName: "minesBoard"
                anchors.centerIn: parent
                width: boardArea.cellSize * mines.columns
                height: boardArea.cellSize * mines.rows

                Repeater {
                    model: mines.cells
                    MineCellView {
                        required property int index
                        x: (index % mines.columns) * boardArea.cellSize + 0.5
                        y: Math.floor(index / mines.columns) * boardArea.cellSize + 0.5
                        width: boardArea.cellSize - 1
                        height: boardArea.cellSize - 1
                        cellWidth: boardArea.cellSize
                        onReveal: {
                            root.forceActiveFocus()
                            mines.reveal(index % mines.columns, Math.floor(index / mines.columns))
                        }
                        onFlag: {
                            root.forceActiveFocus()
                            mines.toggleFlag(index % mines.columns, Math.floor(index / mines.columns))
                        }
                    }
                }

                Rectangle {
                    objectName: "minesCursor"
                    visible: root.keyboardUsed
                    x: mines.cursorX * boardArea.cellSize
                    y: mines.cursorY * boardArea.cellSize
                    width: boardArea.cellSize
                    height: boardArea.cellSize
                    radius: 3
                    color: "transparent"
                    border.width: 2
                    border.color: Theme.primary
                }
            }
        }

        Text {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: "Тап — открыть. Долгий тап / ПКМ — флаг."
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.bodyMedium
            color: Theme.onSurfaceVariant
        }

        Loader {
            Layout.fillWidth: true
            sourceComponent: root.footerComponent
        }
    }
}
