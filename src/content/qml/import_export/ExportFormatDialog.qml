import QtQuick
import QtQuick.Layouts
import Tavrin.Theme
import Tavrin.Common

// "Формат экспорта": finishes with "json", "html" or "csv"; dismissing it gives nothing.
Item {
    id: dialog

    signal finished(var result)

    objectName: "exportFormatDialog"
    implicitWidth: 360
    implicitHeight: column.implicitHeight + 32

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.topMargin: 24
        anchors.bottomMargin: 8
        spacing: 8

        Text {
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            Layout.bottomMargin: 8
            text: "Формат экспорта"
            textFormat: Text.PlainText
            font: Theme.headlineSmall
            color: Theme.onSurface
        }
        Repeater {
            model: [
                { format: "json", label: "JSON" },
                { format: "html", label: "HTML (Netscape)" },
                { format: "csv", label: "CSV" }
            ]
            ListRow {
                required property var modelData
                objectName: "exportFormat_" + modelData.format
                Layout.fillWidth: true
                headline: modelData.label
                onClicked: dialog.finished(modelData.format)
            }
        }
    }
}
