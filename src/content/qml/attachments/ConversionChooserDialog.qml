import QtQuick
import QtQuick.Layouts
import Tavrin.Theme
import Tavrin.Common

// "Конвертировать в" with one row per offered format: finishes with the chosen row's index;
// dismissing it chooses nothing.
Item {
    id: dialog

    // Each {label}, in order.
    property var options: []

    signal finished(var result)

    objectName: "conversionChooser"
    implicitWidth: 320
    implicitHeight: column.implicitHeight + 24

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        y: 24
        spacing: 8

        Text {
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            Layout.bottomMargin: 8
            text: "Конвертировать в"
            textFormat: Text.PlainText
            font: Theme.headlineSmall
            color: Theme.onSurface
        }
        Repeater {
            model: dialog.options
            delegate: ListRow {
                required property var modelData
                required property int index
                objectName: "conversionOption" + index
                Layout.fillWidth: true
                leftPadding: 24
                headline: modelData.label
                onClicked: dialog.finished(index)
            }
        }
    }
}
