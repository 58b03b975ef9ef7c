import QtQuick
import QtQuick.Layouts
import Tavrin.Theme
import Tavrin.Common

// A question before a step that cannot be taken back (deleting or leaving a collection);
// finishes with true only for the confirming button.
Item {
    id: dialog

    property string title
    property string question
    property string confirmText

    signal finished(var result)

    objectName: "collectionConfirmDialog"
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
            font: Theme.headlineSmall
            color: Theme.onSurface
        }
        Text {
            objectName: "confirmQuestion"
            Layout.fillWidth: true
            text: dialog.question
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.bodyMedium
            color: Theme.onSurfaceVariant
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 8
            TextButton {
                objectName: "confirmNo"
                text: "Отмена"
                onClicked: dialog.finished(false)
            }
            FilledButton {
                objectName: "confirmYes"
                text: dialog.confirmText
                onClicked: dialog.finished(true)
            }
        }
    }
}
