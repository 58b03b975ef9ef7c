import QtQuick
import QtQuick.Controls
import Tavrin.Theme
import Tavrin.ContentCore

// A text in a monospace font at line height 1.4, selectable, scrolling both ways (long lines
// are not wrapped). "(пусто)" for an empty text; `errorText`, when set, instead of the text.
Item {
    id: root

    property string text
    property string errorText

    ViewerMessage {
        anchors.fill: parent
        visible: root.errorText !== "" || root.text === ""
        text: root.errorText !== "" ? root.errorText : "(пусто)"
    }

    Flickable {
        id: flick
        objectName: "plainTextFlickable"
        anchors.fill: parent
        visible: root.errorText === "" && root.text !== ""
        clip: true
        contentWidth: Math.max(width, textView.implicitWidth + 32)
        contentHeight: textView.implicitHeight + 32
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        ScrollBar.horizontal: ScrollBar {}

        TextEdit {
            id: textView
            objectName: "plainText"
            x: 16
            y: 16
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.NoWrap
            textFormat: TextEdit.PlainText
            text: root.text
            font.family: "monospace"
            font.pixelSize: Theme.bodyMedium.pixelSize
            color: Theme.onSurface
            selectionColor: Theme.primaryContainer
            selectedTextColor: Theme.onPrimaryContainer
            onTextChanged: lineHeight.apply()

            TextLineHeight {
                id: lineHeight
                document: textView.textDocument
                factor: 1.4
            }
        }
    }
}
