import QtQuick
import QtQuick.Layouts
import Tavrin.Theme
import Tavrin.Common

// A question before something that cannot be undone: finishes with true on the confirming
// button (filled, in the error colours), false on "Отмена"; closing it any other way is a no.
Item {
    id: dialog

    property string title
    property string text
    property string confirmText

    signal finished(var result)

    objectName: "confirmDestructiveDialog"
    implicitWidth: 400
    implicitHeight: column.implicitHeight + 48

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 24
        spacing: 16

        Text {
            objectName: "confirmTitle"
            Layout.fillWidth: true
            text: dialog.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.headlineSmall
            color: Theme.onSurface
        }
        Text {
            objectName: "confirmText"
            Layout.fillWidth: true
            text: dialog.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.bodyMedium
            color: Theme.onSurfaceVariant
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 8
            spacing: 8
            Item { Layout.fillWidth: true }
            TextButton {
                objectName: "confirmCancelButton"
                text: "Отмена"
                onClicked: dialog.finished(false)
            }
            FilledButton {
                objectName: "confirmButton"
                text: dialog.confirmText
                containerColor: Theme.error
                contentColor: Theme.onError
                onClicked: dialog.finished(true)
            }
        }
    }
}
