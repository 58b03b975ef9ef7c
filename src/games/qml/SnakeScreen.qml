import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrin.Theme
import Tavrin.Common
import Tavrin.GamesCore

// "/games/snake": the 20 × 20 board on a step timer. Arrows and W/A/S/D (on the Russian layout
// too) turn, Space or a tap on the board pauses and starts, a swipe on the board turns. Hiding the
// page or leaving the window pauses the game.
Page {
    id: root

    property var page: ({})
    // The footer every page places at its bottom (the page table gives it).
    property Component footerComponent: null
    readonly property alias gameState: snake
    readonly property bool shown: visible && Window.active

    objectName: "snakeScreen"
    focus: true
    background: Rectangle { color: Theme.background }
    header: AppBar {
        title: "Змейка"
        minimumTitleWidth: 90

        Text {
            objectName: "snakeScore"
            rightPadding: 8
            text: snake.scoreText
            textFormat: Text.PlainText
            font: Theme.titleSmall
            color: Theme.onSurfaceVariant
        }
    }

    SnakeState { id: snake }

    onShownChanged: snake.setShown(shown)
    Component.onCompleted: forceActiveFocus()

    Keys.onPressed: (event) => {
        if (event.modifiers & (Qt.ControlModifier | Qt.AltModifier | Qt.MetaModifier))
            return
        switch (event.key) {
        // W A S D and the same keys of the Russian layout (Ц Ф Ы В).
        case Qt.Key_Up: case Qt.Key_W: case 0x0426: snake.turn(SnakeState.Up); break
        case Qt.Key_Down: case Qt.Key_S: case 0x042B: snake.turn(SnakeState.Down); break
        case Qt.Key_Left: case Qt.Key_A: case 0x0424: snake.turn(SnakeState.Left); break
        case Qt.Key_Right: case Qt.Key_D: case 0x0412: snake.turn(SnakeState.Right); break
        case Qt.Key_Space: snake.toggleRunning(); break
        default: return
        }
        event.accepted = true
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 8

        Item {
            id: boardArea
            Layout.fillWidth: true
            Layout.fillHeight: true

            readonly property real side: Math.max(0, Math.min(width, height) - 24)

            SnakeBoardItem {
                id: board
                objectName: "snakeBoard"
                anchors.centerIn: parent
                width: boardArea.side
                height: boardArea.side
                state: snake
                backgroundColor: Theme.surfaceContainerLowest
                surroundColor: Theme.background
                headColor: Theme.primary
                bodyColor: Theme.primaryContainer
            }
            Rectangle {
                anchors.fill: board
                radius: 8
                color: "transparent"
                border.width: 1
                border.color: Theme.outline
            }
            MouseArea {
                objectName: "snakeBoardInput"
                anchors.fill: board
                property point last
                property real travelled: 0
                onPressed: (event) => {
                    root.forceActiveFocus()
                    last = Qt.point(event.x, event.y)
                    travelled = 0
                }
                onPositionChanged: (event) => {
                    const dx = event.x - last.x
                    const dy = event.y - last.y
                    travelled += Math.abs(dx) + Math.abs(dy)
                    last = Qt.point(event.x, event.y)
                    snake.swipe(dx, dy)
                }
                onReleased: snake.swipeEnded()
                onCanceled: snake.swipeEnded()
                // A drag that moved is a swipe, not a tap.
                onClicked: if (travelled < 12) snake.toggleRunning()
            }
        }

        Text {
            objectName: "snakeHint"
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            horizontalAlignment: Text.AlignHCenter
            text: snake.hintText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: snake.over ? Theme.titleMedium : Theme.bodyMedium
            color: snake.over ? Theme.onSurface : Theme.onSurfaceVariant
        }

        FilledButton {
            objectName: "snakeAgain"
            Layout.alignment: Qt.AlignHCenter
            visible: snake.over
            iconName: "replay"
            text: "Ещё раз"
            onClicked: {
                snake.reset()
                root.forceActiveFocus()
            }
        }

        Loader {
            Layout.fillWidth: true
            sourceComponent: root.footerComponent
        }

        Item { Layout.preferredHeight: 4 }
    }
}
