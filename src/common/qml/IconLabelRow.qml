import QtQuick
import QtQuick.Layouts
import Tavrin.Theme

// A section heading: an 18-pixel icon in the primary colour, an 8-pixel gap, the label.
RowLayout {
    id: row

    property string icon
    property string label

    spacing: 8

    Icon {
        name: row.icon
        size: 18
        color: Theme.primary
    }
    Text {
        Layout.fillWidth: true
        text: row.label
        textFormat: Text.PlainText
        font: Theme.titleSmall
        color: Theme.onSurface
        elide: Text.ElideRight
    }
}
