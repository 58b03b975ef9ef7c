import QtQuick
import QtQuick.Controls
import Tavrin.Theme

// A drop-down whose choices are drawn as plain text (the toolkit's default entries guess rich
// text). The model is a list of texts, or of maps read through textRole.
ComboBox {
    id: box

    delegate: ItemDelegate {
        id: entry

        required property var modelData
        required property int index

        width: box.width
        highlighted: box.highlightedIndex === index
        contentItem: Text {
            text: box.textRole ? entry.modelData[box.textRole] : entry.modelData
            textFormat: Text.PlainText
            elide: Text.ElideRight
            verticalAlignment: Text.AlignVCenter
            font: box.font
            color: Theme.onSurface
        }
    }
}
