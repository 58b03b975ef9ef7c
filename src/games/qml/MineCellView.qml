import QtQuick
import Tavrin.Theme

// One minesweeper cell: a flag or nothing while hidden; nothing, the count in its colour or a
// bomb once revealed. A click reveals; a long press or a right click flags.
Rectangle {
    id: cell

    required property bool revealed
    required property bool flagged
    required property bool mine
    required property int adjacent
    property real cellWidth: width
    signal reveal()
    signal flag()

    readonly property var numberColors: ["#1976D2", "#388E3C", "#D32F2F", "#303F9F",
                                         "#7B1FA2", "#00838F", "#424242", "#9E9E9E"]
    readonly property string glyph: mine ? "💣" : (flagged && !revealed) ? "🚩" : ""

    radius: 2
    color: revealed ? Theme.surfaceContainerLowest : Theme.surfaceContainerHighest
    border.width: 0.5
    border.color: Qt.rgba(Theme.outlineVariant.r, Theme.outlineVariant.g, Theme.outlineVariant.b, 0.4)

    Text {
        anchors.centerIn: parent
        visible: cell.glyph !== ""
        text: cell.glyph
        textFormat: Text.PlainText
        font.pixelSize: Math.max(1, cell.cellWidth * 0.4)
    }
    Text {
        anchors.centerIn: parent
        visible: cell.revealed && !cell.mine && cell.adjacent > 0
        text: cell.adjacent
        textFormat: Text.PlainText
        font.pixelSize: Math.max(1, cell.cellWidth * 0.5)
        font.weight: Font.Bold
        color: cell.numberColors[Math.max(0, cell.adjacent - 1)]
    }

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onClicked: (event) => event.button === Qt.RightButton ? cell.flag() : cell.reveal()
        onPressAndHold: (event) => { if (event.button === Qt.LeftButton) cell.flag() }
    }
}
