import QtQuick
import QtQuick.Layouts
import Tavrin.Theme
import Tavrin.Common

// One row of the menu screen: icon, label, and the count when there is one, else a chevron.
Item {
    id: row

    property string iconName
    property string text
    property int countValue: 0

    signal tapped()

    implicitHeight: 56

    Rectangle {
        anchors.fill: parent
        color: mouse.pressed ? Theme.surfaceContainerHigh : "transparent"
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        spacing: 16

        Icon {
            name: row.iconName
            color: Theme.onSurfaceVariant
        }
        Text {
            Layout.fillWidth: true
            text: row.text
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font: Theme.bodyLarge
            color: Theme.onSurface
        }
        Text {
            objectName: "count"
            visible: row.countValue >= 1
            text: String(row.countValue)
            textFormat: Text.PlainText
            font: Theme.bodySmall
            color: Theme.onSurfaceVariant
        }
        Icon {
            visible: row.countValue < 1
            name: "chevron_right"
            size: 20
        }
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: row.tapped()
    }
}
