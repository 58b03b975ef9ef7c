import QtQuick
import QtQuick.Layouts
import Tavrin.Theme
import Tavrin.Common

// One row of the side panel's collection tree: the collection's icon in its colour, its name,
// indented by depth, and an arrow when it has children. Cards dragged onto the row are moved into
// that collection; the row is outlined while a card hovers over it.
Item {
    id: node

    property string collectionId
    property string name
    property string iconName: "folder_open"
    property color tint: Theme.onSurfaceVariant
    property int depth: 0
    property bool hasChildren: false
    property bool expanded: false
    property bool isSelected: false
    property bool acceptsDrop: false

    signal tapped()
    signal toggled()
    signal cardsDropped(var cardIds)

    implicitHeight: 44

    Rectangle {
        id: area
        anchors.fill: parent
        anchors.leftMargin: 8 + 24 * node.depth
        anchors.rightMargin: 8
        radius: 28
        color: node.isSelected ? Theme.secondaryContainer : (mouse.containsMouse ? Theme.surfaceContainerHigh : "transparent")
        border.width: drop.containsDrag ? 2 : 0
        border.color: Theme.primary
        Behavior on color { ColorAnimation { duration: 200 } }

        MouseArea {
            id: mouse
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: node.tapped()
        }

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: node.hasChildren ? 4 : 16
            spacing: 12

            Icon {
                name: node.iconName
                size: 20
                color: node.tint
            }
            Text {
                objectName: "nodeName"
                Layout.fillWidth: true
                text: node.name
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: Theme.labelLarge.pixelSize
                font.weight: node.isSelected ? 600 : 400
                color: node.isSelected ? Theme.onSecondaryContainer : Theme.onSurface
            }
            IconButton {
                objectName: "expandArrow"
                visible: node.hasChildren
                iconName: node.expanded ? "expand_less" : "expand_more"
                iconSize: 18
                tip: node.expanded ? "Свернуть" : "Развернуть"
                onClicked: node.toggled()
            }
        }
    }

    DropArea {
        id: drop
        objectName: "dropArea"
        anchors.fill: area
        enabled: node.acceptsDrop
        keys: ["card"]
        onDropped: (event) => {
            const id = event.source && event.source.cardId ? event.source.cardId : event.getDataAsString("text/plain")
            if (id) {
                node.cardsDropped([id])
                event.acceptProposedAction()
            }
        }
    }
}
