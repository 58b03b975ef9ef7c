import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrin.Theme
import Tavrin.Common

// "Удалить тег": asks before the tag is taken off every card; finishes with true only for
// "Удалить".
Item {
    id: dialog

    property string question

    signal finished(var result)

    objectName: "tagDeleteDialog"
    implicitHeight: column.implicitHeight + 48

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 24
        spacing: 16

        Text {
            Layout.fillWidth: true
            text: "Удалить тег"
            textFormat: Text.PlainText
            font: Theme.headlineSmall
            color: Theme.onSurface
        }
        Text {
            objectName: "deleteQuestion"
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
                objectName: "cancelDelete"
                text: "Отмена"
                onClicked: dialog.finished(false)
            }
            FilledButton {
                objectName: "confirmDelete"
                text: "Удалить"
                containerColor: Theme.error
                contentColor: Theme.onError
                onClicked: dialog.finished(true)
            }
        }
    }
}
