import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrin.Theme
import Tavrin.Common

// "Переместить в коллекцию": "Без коллекции" and every loaded collection as plain rows; finishes
// with the chosen collection's id ("" for none), with nothing when dismissed.
Item {
    id: dialog

    // [{ id, name, icon }]
    property var targets: []

    signal finished(var result)

    objectName: "moveToCollectionDialog"
    implicitWidth: 360
    // Its list scrolls on its own under a fixed title; only the list is built row by row.
    readonly property bool scrollsItself: true
    implicitHeight: Math.min(title.implicitHeight + 24 + 12 + rows.contentHeight + 16, 560)

    Text {
        id: title
        x: 24
        y: 24
        width: parent.width - 48
        text: "Переместить в коллекцию"
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Theme.headlineSmall
        color: Theme.onSurface
    }
    ListView {
        id: rows
        anchors.top: title.bottom
        anchors.topMargin: 12
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 16
        width: parent.width
        clip: true
        model: dialog.targets
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { }
        delegate: ItemDelegate {
            required property var modelData
            required property int index
            objectName: "moveTarget" + index
            width: ListView.view.width
            height: 48
            // Nested collections are indented under their parent, as in the side panel.
            leftPadding: 24 + 16 * (modelData.depth || 0)
            rightPadding: 24
            contentItem: RowLayout {
                spacing: 16
                Icon {
                    name: modelData.icon
                    size: 24
                    color: Theme.onSurfaceVariant
                }
                Text {
                    Layout.fillWidth: true
                    text: modelData.name
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font: Theme.bodyLarge
                    color: Theme.onSurface
                }
            }
            onClicked: dialog.finished(modelData.id)
        }
    }
}
