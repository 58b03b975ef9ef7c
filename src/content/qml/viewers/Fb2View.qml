import QtQuick
import QtQuick.Controls
import Tavrin.Theme
import Tavrin.ContentCore

// An FB2 book as a plain list of paragraphs (titles, subtitles and paragraphs alike), each
// selectable. The bytes are read once, on a worker thread; a book that cannot be read says so.
Item {
    id: root

    property alias bytes: book.bytes
    readonly property alias book: book

    Fb2Document { id: book }

    BusyIndicator {
        anchors.centerIn: parent
        running: visible
        visible: book.status === Fb2Document.Loading
    }

    ViewerMessage {
        anchors.fill: parent
        visible: book.status === Fb2Document.Failed
        text: book.errorText
    }

    ListView {
        id: list
        objectName: "fb2List"
        anchors.fill: parent
        visible: book.status === Fb2Document.Ready
        model: book
        clip: true
        topMargin: 16
        bottomMargin: 48
        reuseItems: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        delegate: Item {
            id: row
            required property string text
            width: ListView.view.width
            implicitHeight: paragraph.implicitHeight + 12

            TextEdit {
                id: paragraph
                x: 20
                width: row.width - 40
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                textFormat: TextEdit.PlainText
                text: row.text
                onTextChanged: lineHeight.apply()

                TextLineHeight {
                    id: lineHeight
                    document: paragraph.textDocument
                    factor: 1.5
                }
                font: Theme.bodyLarge
                color: Theme.onSurface
                selectionColor: Theme.primaryContainer
                selectedTextColor: Theme.onPrimaryContainer
            }
        }
    }
}
