import QtQuick
import QtQuick.Controls
import Tavrin.Theme
import Tavrin.Common

// The editor's collection drop-down: a field labelled "Коллекция" with the folder icon that opens
// the list of "Без коллекции" and every collection.
Item {
    id: picker

    // Maps of id and name; the first is "Без коллекции".
    property var collections: []
    property int currentIndex: 0

    signal chosen(int index)

    implicitHeight: 56
    // Reached with Tab like the text fields; Space, Enter or Down opens the list.
    activeFocusOnTab: true
    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Space || event.key === Qt.Key_Return || event.key === Qt.Key_Enter
                || event.key === Qt.Key_Down) {
            menu.open()
            event.accepted = true
        }
    }

    readonly property string currentName: currentIndex >= 0 && currentIndex < collections.length
                                          ? collections[currentIndex].name : ""

    Rectangle {
        anchors.fill: parent
        radius: 4
        color: Theme.surfaceContainerHighest

        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: menu.visible || picker.activeFocus ? 2 : 1
            color: menu.visible || picker.activeFocus ? Theme.primary : Theme.onSurfaceVariant
        }
    }
    Icon {
        id: leading
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        name: "folder"
        size: 24
    }
    Text {
        x: leading.x + leading.width + 16
        y: 8
        text: "Коллекция"
        textFormat: Text.PlainText
        font: Theme.bodySmall
        color: menu.visible || picker.activeFocus ? Theme.primary : Theme.onSurfaceVariant
    }
    Text {
        objectName: "collectionPickerText"
        x: leading.x + leading.width + 16
        y: 26
        width: parent.width - x - 48
        text: picker.currentName
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font: Theme.bodyLarge
        color: Theme.onSurface
    }
    Icon {
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        name: menu.visible ? "arrow_drop_up" : "arrow_drop_down"
    }
    StateLayer {
        anchors.fill: parent
        hovered: area.containsMouse
        pressed: area.pressed
    }
    MouseArea {
        id: area
        objectName: "collectionPickerArea"
        anchors.fill: parent
        hoverEnabled: true
        onClicked: {
            picker.forceActiveFocus(Qt.MouseFocusReason)
            menu.open()
        }
    }

    Menu {
        id: menu
        objectName: "collectionMenu"
        y: picker.height
        width: picker.width

        Repeater {
            model: picker.collections
            delegate: AppMenuItem {
                required property var modelData
                required property int index
                objectName: "collectionOption"
                text: modelData.name
                highlighted: index === picker.currentIndex
                // Nested collections are indented under their parent, as in the side panel.
                leftPadding: 16 + 16 * (modelData.depth || 0)
                onTriggered: picker.chosen(index)
            }
        }
    }
}
