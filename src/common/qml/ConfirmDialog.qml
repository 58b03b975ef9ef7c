import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrin.Theme
import Tavrin.Common

// A question before an action: finishes with true only for the confirming button (filled); the
// cancel button and closing the dialog finish with false or nothing.
Item {
    id: dialog

    property string title
    property string text
    property string cancelText: "Отмена"
    property string confirmText

    signal finished(var result)

    objectName: "confirmDialog"
    implicitWidth: 360
    implicitHeight: column.implicitHeight + 48

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 24
        spacing: 16

        Text {
            Layout.fillWidth: true
            text: dialog.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.headlineSmall
            color: Theme.onSurface
        }
        Text {
            Layout.fillWidth: true
            text: dialog.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.bodyMedium
            color: Theme.onSurfaceVariant
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 8
            TextButton {
                objectName: "confirmDialogCancel"
                text: dialog.cancelText
                onClicked: dialog.finished(false)
            }
            FilledButton {
                objectName: "confirmDialogConfirm"
                text: dialog.confirmText
                onClicked: dialog.finished(true)
            }
        }
    }
}
