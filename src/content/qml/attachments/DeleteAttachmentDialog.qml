import QtQuick
import QtQuick.Layouts
import Tavrin.Theme
import Tavrin.Common

// "Удалить файл?" with the file's name: finishes with true on "Удалить", false on "Отмена".
Item {
    id: dialog

    property string fileName

    signal finished(var result)

    objectName: "deleteAttachmentDialog"
    implicitWidth: 360
    implicitHeight: column.implicitHeight + 48

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 24
        spacing: 16

        Text {
            Layout.fillWidth: true
            text: "Удалить файл?"
            textFormat: Text.PlainText
            font: Theme.headlineSmall
            color: Theme.onSurface
        }
        Text {
            objectName: "deleteAttachmentName"
            Layout.fillWidth: true
            text: dialog.fileName
            textFormat: Text.PlainText
            wrapMode: Text.WrapAnywhere
            font: Theme.bodyMedium
            color: Theme.onSurfaceVariant
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Item { Layout.fillWidth: true }
            TextButton {
                objectName: "deleteAttachmentCancel"
                text: "Отмена"
                onClicked: dialog.finished(false)
            }
            FilledButton {
                objectName: "deleteAttachmentConfirm"
                text: "Удалить"
                onClicked: dialog.finished(true)
            }
        }
    }
}
