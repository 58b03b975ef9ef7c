import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrin.Theme
import Tavrin.Common
import Tavrin.CardsCore

// One note of the notes panel: the quoted passage when it has one, the text, the time it was
// written, and a menu with "Редактировать" and "Удалить".
Rectangle {
    id: tile

    // id, content, highlightText, createdAt
    required property var note

    signal editRequested()
    signal deleteRequested()

    objectName: "noteTile"
    implicitHeight: row.implicitHeight + 24
    radius: 12
    color: Theme.surfaceContainerLow
    border.color: Theme.outlineVariant
    border.width: 1

    RowLayout {
        id: row
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 12
        spacing: 4

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 6

            Rectangle {
                objectName: "noteQuote"
                Layout.fillWidth: true
                Layout.preferredHeight: quote.implicitHeight + 12
                visible: tile.note.highlightText !== ""
                color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.08)
                radius: 4

                Rectangle { width: 3; height: parent.height; color: Theme.primary }
                Text {
                    id: quote
                    x: 11
                    y: 6
                    width: parent.width - 17
                    text: tile.note.highlightText
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.italic: true
                    font.pixelSize: Theme.bodyMedium.pixelSize
                    color: Theme.onSurface
                }
            }
            Text {
                objectName: "noteContent"
                Layout.fillWidth: true
                text: tile.note.content
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Theme.bodyMedium
                color: Theme.onSurface
            }
            Text {
                Layout.fillWidth: true
                text: CardDisplay.relativeTime(tile.note.createdAt)
                textFormat: Text.PlainText
                font: Theme.bodySmall
                color: Theme.onSurfaceVariant
            }
        }
        IconButton {
            objectName: "noteMenuButton"
            Layout.alignment: Qt.AlignTop
            iconName: "more_vert"
            tip: "Действия"
            onClicked: menu.open()

            Menu {
                id: menu
                objectName: "noteMenu"
                y: parent.height
                MenuItem {
                    objectName: "editNoteItem"
                    text: "Редактировать"
                    onTriggered: tile.editRequested()
                }
                MenuItem {
                    objectName: "deleteNoteItem"
                    text: "Удалить"
                    onTriggered: tile.deleteRequested()
                }
            }
        }
    }
}
