import QtQuick
import QtQuick.Controls
import Tavrin.Theme
import Tavrin.Common
import Tavrin.ContentCore

// A file's text in a monospace font at line height 1.4, scrolling both ways (long lines are not
// wrapped). Only the rows in sight are laid out, so a file of many megabytes scrolls as a short
// one; each row is selectable on its own. A text of more rows than a page holds gets a bar below
// to turn the pages. A spinner while the text is read, "(пусто)" for an empty text, the
// document's error instead of the text. The keys scroll it while it has the focus.
FocusScope {
    id: root
    objectName: "plainTextView"

    property alias bytes: document.bytes
    property alias form: document.form
    readonly property alias document: document

    PlainTextDocument { id: document }

    FontMetrics {
        id: metrics
        font.family: "monospace"
        font.pixelSize: Theme.bodyMedium.pixelSize
    }

    BusyIndicator {
        anchors.centerIn: parent
        running: visible
        visible: document.status === PlainTextDocument.Loading && document.count === 0
    }

    ViewerMessage {
        anchors.fill: parent
        visible: document.status === PlainTextDocument.Ready && (document.errorText !== "" || document.count === 0)
        text: document.errorText !== "" ? document.errorText : "(пусто)"
    }

    ListView {
        id: list
        objectName: "plainTextFlickable"

        readonly property real rowHeight: Math.ceil(metrics.height * 1.4)
        // The widest row by its length in characters; a row drawn wider (tabs, wide letters)
        // widens it when it comes into sight.
        property real widestDrawn: 0

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: pageBar.visible ? pageBar.top : parent.bottom
        visible: document.errorText === "" && document.count > 0
        model: document
        clip: true
        reuseItems: true
        topMargin: 16
        bottomMargin: 16
        contentWidth: Math.max(width, Math.max(widestDrawn, document.widestRow * metrics.averageCharacterWidth) + 32)
        flickableDirection: Flickable.AutoFlickIfNeeded
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        ScrollBar.horizontal: ScrollBar {}

        // The keys of a text viewer: a row or a screen at a time, and to either end.
        focus: true
        function scrollBy(delta) {
            const top = originY - topMargin
            const bottom = Math.max(top, originY + contentHeight + bottomMargin - height)
            contentY = Math.max(top, Math.min(bottom, contentY + delta))
        }
        Keys.onPressed: (event) => {
            const screen = Math.max(rowHeight, height - 2 * rowHeight)
            if (event.key === Qt.Key_Home) {
                scrollBy(-Infinity)
            } else if (event.key === Qt.Key_End) {
                scrollBy(Infinity)
            } else if (event.key === Qt.Key_PageDown || event.key === Qt.Key_Space) {
                scrollBy(screen)
            } else if (event.key === Qt.Key_PageUp) {
                scrollBy(-screen)
            } else if (event.key === Qt.Key_Down) {
                scrollBy(rowHeight)
            } else if (event.key === Qt.Key_Up) {
                scrollBy(-rowHeight)
            } else {
                return
            }
            event.accepted = true
        }

        delegate: Item {
            id: row
            required property string rowText
            width: list.contentWidth
            height: list.rowHeight

            TextEdit {
                objectName: "plainTextRow"
                x: 16
                anchors.verticalCenter: parent.verticalCenter
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.NoWrap
                textFormat: TextEdit.PlainText
                text: row.rowText
                font: metrics.font
                color: Theme.onSurface
                selectionColor: Theme.primaryContainer
                selectedTextColor: Theme.onPrimaryContainer
                onImplicitWidthChanged: list.widestDrawn = Math.max(list.widestDrawn, implicitWidth)
            }
        }
    }

    function number(value) {
        return Number(value).toLocaleString(Qt.locale("ru_RU"), "f", 0)
    }

    Rectangle {
        id: pageBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        implicitHeight: 48
        visible: list.visible && document.pageCount > 1
        color: Theme.surfaceContainer

        IconButton {
            objectName: "plainTextPreviousPage"
            anchors.left: parent.left
            anchors.leftMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            iconName: "chevron_left"
            tip: "Предыдущие строки"
            enabled: document.page > 0
            onClicked: {
                document.page = document.page - 1
                list.positionViewAtEnd()
            }
        }
        Text {
            objectName: "plainTextPageBar"
            anchors.centerIn: parent
            width: Math.min(implicitWidth, parent.width - 112)
            text: "Строки " + root.number(document.pageStart + 1) + "–"
                  + root.number(document.pageStart + document.pageRows) + " из " + root.number(document.count)
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font: Theme.bodyMedium
            color: Theme.onSurface
        }
        IconButton {
            objectName: "plainTextNextPage"
            anchors.right: parent.right
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            iconName: "chevron_right"
            tip: "Следующие строки"
            enabled: document.page < document.pageCount - 1
            onClicked: {
                document.page = document.page + 1
                list.positionViewAtBeginning()
            }
        }
    }
}
