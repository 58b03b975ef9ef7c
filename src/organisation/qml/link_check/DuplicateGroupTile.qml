import QtQuick
import QtQuick.Layouts
import Tavrin.Theme
import Tavrin.Common

// One group of the duplicates page: how many cards share the address, the address, how many go
// to the trash, and "Убрать".
Item {
    id: tile

    property string groupUrl
    property int groupSize: 0
    property int toTrash: 0

    signal trashRequested()

    implicitHeight: 72

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 8
        spacing: 16

        Rectangle {
            Layout.preferredWidth: 40
            Layout.preferredHeight: 40
            radius: 20
            color: Theme.secondaryContainer
            Text {
                anchors.centerIn: parent
                text: String(tile.groupSize)
                textFormat: Text.PlainText
                font: Theme.titleMedium
                color: Theme.onSecondaryContainer
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                objectName: "groupUrl"
                Layout.fillWidth: true
                text: tile.groupUrl
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font: Theme.bodyLarge
                color: Theme.onSurface
            }
            Text {
                objectName: "groupTrashLine"
                Layout.fillWidth: true
                text: "Оставим одну, " + tile.toTrash + " — в корзину"
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font: Theme.bodySmall
                color: Theme.onSurfaceVariant
            }
        }
        TextButton {
            objectName: "trashGroup"
            text: "Убрать"
            enabled: tile.enabled
            onClicked: tile.trashRequested()
        }
    }
}
