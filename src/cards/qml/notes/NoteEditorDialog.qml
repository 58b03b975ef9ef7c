import QtQuick
import QtQuick.Layouts
import Tavrin.Theme
import Tavrin.Common

// Writing or changing a note: one multi-line field, focused at once. Finishes with the trimmed
// text, or with nothing on "Отмена".
FocusScope {
    id: dialog

    property string noteId
    property string initialText

    signal finished(var result)

    objectName: "noteEditorDialog"
    implicitWidth: 480
    implicitHeight: column.implicitHeight + 48

    Component.onCompleted: {
        field.text = initialText
        field.input.forceActiveFocus()
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 24
        spacing: 16

        Text {
            Layout.fillWidth: true
            text: dialog.noteId !== "" ? "Редактировать заметку" : "Новая заметка"
            textFormat: Text.PlainText
            font: Theme.headlineSmall
            color: Theme.onSurface
        }
        AppTextArea {
            id: field
            objectName: "noteTextField"
            Layout.fillWidth: true
            placeholderText: "Текст заметки…"
            minimumLines: 3
            maximumLines: 10
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Item { Layout.fillWidth: true }
            TextButton {
                objectName: "noteCancelButton"
                text: "Отмена"
                onClicked: dialog.finished(undefined)
            }
            FilledButton {
                objectName: "noteSaveButton"
                text: dialog.noteId !== "" ? "Сохранить" : "Добавить"
                onClicked: dialog.finished(field.text.trim())
            }
        }
    }
}
