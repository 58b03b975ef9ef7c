import QtQuick
import QtQuick.Layouts
import Tavrin.Theme
import Tavrin.ContentCore

// The saved copy's text as blocks: headings (levels 1 and 2 large, 3 to 6 medium, bold) and
// selectable paragraphs.
ColumnLayout {
    id: root

    // {level, text}; level 0 is a paragraph
    property var blocks: []

    spacing: 0

    Repeater {
        model: root.blocks
        ColumnLayout {
            id: block
            required property var modelData
            readonly property bool heading: modelData.level > 0
            Layout.fillWidth: true
            spacing: 0

            Item { implicitHeight: block.heading ? 16 : 0 }
            TextEdit {
                objectName: block.heading ? "savedHeading" + block.modelData.level : "savedParagraph"
                Layout.fillWidth: true
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                textFormat: TextEdit.PlainText
                text: block.modelData.text
                color: Theme.onSurface
                selectionColor: Theme.primaryContainer
                selectedTextColor: Theme.onPrimaryContainer
                readonly property font style: !block.heading ? Theme.bodyLarge
                                              : (block.modelData.level <= 2 ? Theme.titleLarge : Theme.titleMedium)
                font.family: style.family
                font.pixelSize: style.pixelSize
                font.bold: block.heading
                onTextChanged: lineHeight.apply()

                TextLineHeight {
                    id: lineHeight
                    document: parent.textDocument
                    factor: block.heading ? 1.0 : 1.55
                }
            }
            Item { implicitHeight: block.heading ? 6 : 12 }
        }
    }
}
