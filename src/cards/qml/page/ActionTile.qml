import QtQuick
import Tavrin.Theme
import Tavrin.Common

// One of the card page's three action tiles: an icon above a label; accent colours while
// highlighted.
Rectangle {
    id: tile

    property string iconName
    property string label
    property bool highlighted: false

    signal clicked()

    implicitHeight: 76
    radius: 12
    color: highlighted ? Theme.primaryContainer : Theme.surfaceContainerLow
    border.color: highlighted ? Theme.primary : Theme.outlineVariant
    border.width: 1

    Column {
        anchors.centerIn: parent
        width: parent.width - 8
        spacing: 4
        Icon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: tile.iconName
            color: tile.highlighted ? Theme.onPrimaryContainer : Theme.primary
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: tile.label
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            font: Theme.labelMedium
            color: tile.highlighted ? Theme.onPrimaryContainer : Theme.onSurface
        }
    }
    StateLayer {
        anchors.fill: parent
        hovered: area.containsMouse
        pressed: area.pressed
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: tile.clicked()
    }
}
