import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrin.Theme
import Tavrin.Common
import Tavrin.CardsCore

// The notes of one card in a side panel: a header with the add button, then the notes newest
// first (or the loading, error or empty state). Every change reloads the card's notes, so the
// card page behind the panel follows.
Item {
    id: panel

    required property string cardId

    signal finished(var result)

    objectName: "cardNotesPanel"
    implicitWidth: 520
    implicitHeight: column.implicitHeight + 20

    CardNotesState {
        id: notesState
        cardId: panel.cardId
    }

    function editNote(noteId) {
        Dialogs.openDialog(noteEditor, { noteId: noteId || "", initialText: noteId ? notesState.contentOf(noteId) : "" },
                           function (text) {
                               if (typeof text === "string" && text !== "")
                                   notesState.saveNote(noteId || "", text)
                           })
    }
    function confirmDelete(noteId) {
        Dialogs.openDialog(deleteConfirmation, {}, function (yes) {
            if (yes === true)
                notesState.deleteNote(noteId)
        })
    }

    Component { id: noteEditor; NoteEditorDialog {} }
    Component { id: deleteConfirmation; ConfirmDeleteNoteDialog {} }

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        y: 12
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            Text {
                Layout.fillWidth: true
                text: "Заметки"
                textFormat: Text.PlainText
                font: Theme.titleLarge
                color: Theme.onSurface
            }
            TonalButton {
                objectName: "addNoteButton"
                iconName: "add"
                text: "Добавить"
                onClicked: panel.editNote("")
            }
            IconButton {
                objectName: "notesCloseButton"
                iconName: "close"
                tip: "Закрыть"
                onClicked: panel.finished(undefined)
            }
        }

        BusyIndicator {
            Layout.alignment: Qt.AlignHCenter
            Layout.margins: 24
            visible: notesState.status === CardNotesState.Loading
            running: visible
        }
        Text {
            objectName: "notesError"
            Layout.fillWidth: true
            visible: notesState.status === CardNotesState.Error
            text: "Не удалось загрузить заметки"
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.bodyMedium
            color: Theme.error
        }
        Rectangle {
            objectName: "notesEmpty"
            Layout.fillWidth: true
            Layout.preferredHeight: emptyColumn.implicitHeight + 32
            visible: notesState.status === CardNotesState.Ready && notesState.count === 0
            radius: 12
            color: Theme.surfaceContainer

            Column {
                id: emptyColumn
                anchors.centerIn: parent
                spacing: 8
                Icon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    name: "sticky_note_2"
                    size: 32
                }
                Text {
                    text: "Заметок пока нет"
                    textFormat: Text.PlainText
                    font: Theme.bodyMedium
                    color: Theme.onSurfaceVariant
                }
            }
        }
        Repeater {
            model: notesState.status === CardNotesState.Ready ? notesState.notes : []
            delegate: NoteTile {
                required property var modelData
                Layout.fillWidth: true
                note: modelData
                onEditRequested: panel.editNote(modelData.id)
                onDeleteRequested: panel.confirmDelete(modelData.id)
            }
        }
    }
}
