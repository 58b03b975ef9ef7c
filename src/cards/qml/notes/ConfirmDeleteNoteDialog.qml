import QtQuick
import QtQuick.Layouts
import Tavrin.Theme
import Tavrin.Common

// "Удалить заметку?": finishes with true on "Удалить"; anything else leaves the note.
Item {
    id: dialog

    signal finished(var result)

    objectName: "confirmDeleteNoteDialog"
    implicitWidth: 360
    implicitHeight: column.implicitHeight + 48

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 24
        spacing: 24

        Text {
            Layout.fillWidth: true
            text: "Удалить заметку?"
            textFormat: Text.PlainText
            font: Theme.headlineSmall
            color: Theme.onSurface
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Item { Layout.fillWidth: true }
            TextButton {
                objectName: "deleteCancelButton"
                text: "Отмена"
                onClicked: dialog.finished(false)
            }
            TextButton {
                objectName: "deleteConfirmButton"
                text: "Удалить"
                contentColor: Theme.error
                onClicked: dialog.finished(true)
            }
        }
    }
}
