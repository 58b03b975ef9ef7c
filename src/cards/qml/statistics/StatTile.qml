import QtQuick
import QtQuick.Layouts
import Tavrin.Theme
import Tavrin.Common

// One figure of the statistics screen: the number in the accent colour above its label.
SurfaceCard {
    id: tile

    property string label
    property int number: 0

    implicitWidth: Math.max(120, column.implicitWidth + 2 * padding)
    implicitHeight: column.implicitHeight + 2 * padding

    ColumnLayout {
        id: column
        anchors.centerIn: parent
        spacing: 4

        Text {
            objectName: "statNumber"
            Layout.alignment: Qt.AlignHCenter
            text: String(tile.number)
            textFormat: Text.PlainText
            font: Theme.headlineMedium
            color: Theme.primary
        }
        Text {
            Layout.alignment: Qt.AlignHCenter
            text: tile.label
            textFormat: Text.PlainText
            font: Theme.bodySmall
            color: Theme.onSurfaceVariant
        }
    }
}
