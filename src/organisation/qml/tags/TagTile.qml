import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrin.Theme
import Tavrin.Common

// One tag of the tags page: a badge in the tag's colour, the tag, its card count and a menu to
// rename or delete it.
Item {
    id: tile

    property string tag
    property int count: 0
    property color tagColor: Theme.primary

    signal tapped()
    signal renameRequested()
    signal deleteRequested()

    implicitHeight: 56

    Rectangle {
        anchors.fill: parent
        color: mouse.pressed ? Theme.surfaceContainerHigh : (mouse.containsMouse ? Theme.surfaceContainerLow : "transparent")
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: tile.tapped()
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 4
        spacing: 16

        Rectangle {
            width: 32
            height: 32
            radius: 16
            color: Qt.rgba(tile.tagColor.r, tile.tagColor.g, tile.tagColor.b, 0.15)
            Icon {
                anchors.centerIn: parent
                name: "label"
                size: 18
                color: tile.tagColor
            }
        }
        Text {
            objectName: "tagName"
            Layout.fillWidth: true
            text: tile.tag
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font: Theme.bodyLarge
            color: Theme.onSurface
        }
        Text {
            objectName: "tagCount"
            text: String(tile.count)
            textFormat: Text.PlainText
            font: Theme.bodySmall
            color: Theme.onSurfaceVariant
        }
        IconButton {
            id: menuButton
            objectName: "tagMenuButton"
            iconName: "more_vert"
            tip: "Действия"
            onClicked: menu.open()

            Menu {
                id: menu
                objectName: "tagMenu"
                y: menuButton.height
                MenuItem {
                    objectName: "renameTag"
                    contentItem: RowLayout {
                        spacing: 12
                        Icon { name: "edit"; size: 20; color: Theme.onSurfaceVariant }
                        Text { text: "Переименовать"; textFormat: Text.PlainText; font: Theme.bodyLarge; color: Theme.onSurface }
                    }
                    onTriggered: tile.renameRequested()
                }
                MenuItem {
                    objectName: "deleteTag"
                    contentItem: RowLayout {
                        spacing: 12
                        Icon { name: "delete"; size: 20; color: Theme.error }
                        Text { text: "Удалить"; textFormat: Text.PlainText; font: Theme.bodyLarge; color: Theme.error }
                    }
                    onTriggered: tile.deleteRequested()
                }
            }
        }
    }
}
