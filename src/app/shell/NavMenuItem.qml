import QtQuick
import QtQuick.Layouts
import Tavrin.Theme
import Tavrin.Common

// One row of the side panel: icon, label, optional count; the selected row sits on a tinted
// rounded background.
Item {
    id: row

    property string iconName
    property string text
    property bool countVisible: false
    property int countValue: 0
    property bool isSelected: false
    property color tint: "transparent" // colours the icon when set
    property int indent: 0

    signal tapped()

    implicitHeight: content.implicitHeight + 20

    Rectangle {
        anchors.fill: parent
        anchors.leftMargin: 8 + 24 * row.indent
        anchors.rightMargin: 8
        radius: 28
        color: row.isSelected ? Theme.secondaryContainer : "transparent"
        Behavior on color { ColorAnimation { duration: 200 } }

        StateLayer {
            objectName: "rowStateLayer"
            radius: 28
            tint: row.isSelected ? Theme.onSecondaryContainer : Theme.onSurface
            hovered: mouse.containsMouse
            pressed: mouse.pressed
        }

        RowLayout {
            id: content
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            spacing: 12

            Icon {
                name: row.iconName
                size: 20
                color: row.tint.a > 0 ? row.tint : (row.isSelected ? Theme.onSecondaryContainer : Theme.onSurfaceVariant)
            }
            Text {
                Layout.fillWidth: true
                text: row.text
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: Theme.labelLarge.pixelSize
                font.weight: row.isSelected ? 600 : 400
                color: row.isSelected ? Theme.onSecondaryContainer : Theme.onSurface
            }
            Text {
                objectName: "count"
                visible: row.countVisible
                text: String(row.countValue)
                textFormat: Text.PlainText
                font: Theme.bodySmall
                color: Theme.onSurfaceVariant
            }
        }

        MouseArea {
            id: mouse
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: row.tapped()
        }
    }
}
