import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrin.Theme
import Tavrin.Common
import Tavrin.ContentCore

// A new highlight: the passage, an optional note and one of five colours. "Сохранить" stores it
// and closes; a blank passage keeps the dialog open, and so does a failed save, which says why
// and keeps what was typed.
FocusScope {
    id: dialog

    required property PdfViewerState pdfState
    property string label
    property string color: "yellow"
    property string errorText
    // The save this editor started (0: none yet); answers to other saves are not its own.
    property int request: 0

    signal finished(var result)

    objectName: "highlightEditor"
    implicitWidth: 480
    implicitHeight: column.implicitHeight + 48

    Component.onCompleted: passage.input.forceActiveFocus()

    Connections {
        target: dialog.pdfState
        function onSaved(request) {
            if (request !== 0 && request === dialog.request)
                dialog.finished(true)
        }
        function onFailed(message, request) {
            if (request !== 0 && request === dialog.request)
                dialog.errorText = message
        }
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 24
        spacing: 16

        Text {
            objectName: "highlightEditorTitle"
            Layout.fillWidth: true
            text: "Выделение · " + dialog.label
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.headlineSmall
            color: Theme.onSurface
        }
        AppTextArea {
            id: passage
            objectName: "highlightTextField"
            Layout.fillWidth: true
            label: "Текст выделения"
            minimumLines: 1
            maximumLines: 3
        }
        AppTextArea {
            id: note
            objectName: "highlightNoteField"
            Layout.fillWidth: true
            label: "Заметка (необязательно)"
            minimumLines: 1
            maximumLines: 2
        }
        Row {
            spacing: 8
            Repeater {
                model: dialog.pdfState.colorNames
                delegate: Rectangle {
                    required property string modelData
                    objectName: "highlightColor_" + modelData
                    width: 28
                    height: 28
                    radius: 14
                    color: dialog.pdfState.colorFor(modelData)
                    border.width: dialog.color === modelData ? 2 : 0
                    border.color: Theme.onSurface
                    Icon {
                        anchors.centerIn: parent
                        visible: dialog.color === parent.modelData
                        name: "check"
                        size: 18
                        color: "#202020"
                    }
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: dialog.color = parent.modelData
                    }
                }
            }
        }
        Text {
            objectName: "highlightEditorError"
            Layout.fillWidth: true
            visible: dialog.errorText !== ""
            text: dialog.errorText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.bodyMedium
            color: Theme.error
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Item { Layout.fillWidth: true }
            TextButton {
                objectName: "highlightCancelButton"
                text: "Отмена"
                onClicked: dialog.finished(undefined)
            }
            FilledButton {
                objectName: "highlightSaveButton"
                text: "Сохранить"
                busy: dialog.pdfState.saving
                enabled: !dialog.pdfState.saving
                onClicked: {
                    dialog.errorText = ""
                    dialog.request = dialog.pdfState.saveHighlight(passage.text, note.text, dialog.color)
                }
            }
        }
    }
}
