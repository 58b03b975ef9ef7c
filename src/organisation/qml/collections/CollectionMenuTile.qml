import QtQuick
import QtQuick.Layouts
import Tavrin.Theme
import Tavrin.Common

// One collection on the menu screen: its icon in its colour, its name, and the number of its
// cards (a chevron when it has none), indented by depth.
Item {
    id: tile

    property string name
    property string iconName: "folder_open"
    property color tint: Theme.onSurfaceVariant
    property int depth: 0
    property int count: 0

    signal tapped()

    implicitHeight: 56

    Rectangle {
        anchors.fill: parent
        color: mouse.pressed ? Theme.surfaceContainerHigh : (mouse.containsMouse ? Theme.surfaceContainerLow : "transparent")
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 16 + 20 * tile.depth
        anchors.rightMargin: 16
        spacing: 16

        Icon {
            name: tile.iconName
            size: 24
            color: tile.tint
        }
        Text {
            objectName: "tileName"
            Layout.fillWidth: true
            text: tile.name
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font: Theme.bodyLarge
            color: Theme.onSurface
        }
        Text {
            objectName: "tileCount"
            visible: tile.count >= 1
            text: String(tile.count)
            textFormat: Text.PlainText
            font: Theme.bodySmall
            color: Theme.onSurfaceVariant
        }
        Icon {
            visible: tile.count < 1
            name: "chevron_right"
            size: 20
        }
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: tile.tapped()
    }
}
