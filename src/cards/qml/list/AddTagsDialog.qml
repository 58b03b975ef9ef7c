import QtQuick
import QtQuick.Layouts
import Tavrin.Theme
import Tavrin.Common

// "Добавить теги": one field of comma-separated tags; finishes with the field's text on
// "Добавить", with nothing on "Отмена". Enter in the field does not submit.
Item {
    id: dialog

    signal finished(var result)

    objectName: "addTagsDialog"
    implicitWidth: 400
    implicitHeight: column.implicitHeight + 48

    Component.onCompleted: field.forceActiveFocus()

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 24
        spacing: 16

        Text {
            Layout.fillWidth: true
            text: "Добавить теги"
            textFormat: Text.PlainText
            font: Theme.headlineSmall
            color: Theme.onSurface
        }
        AppTextField {
            id: field
            objectName: "tagsField"
            Layout.fillWidth: true
            leadingIconName: "label_outline"
            placeholderText: "Теги через запятую"
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Item { Layout.fillWidth: true }
            TextButton {
                objectName: "tagsCancelButton"
                text: "Отмена"
                onClicked: dialog.finished(undefined)
            }
            FilledButton {
                objectName: "tagsAddButton"
                text: "Добавить"
                onClicked: dialog.finished(field.text)
            }
        }
    }
}
