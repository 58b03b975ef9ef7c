import QtQuick
import QtQuick.Controls
import Tavrin.Theme

// A menu entry whose text is drawn as plain text: entries carry names other people chose (a
// collection called "<img src=…>"), which the toolkit's own label would draw as markup.
MenuItem {
    id: item

    contentItem: Text {
        text: item.text
        textFormat: Text.PlainText
        font: item.font
        color: item.enabled ? Theme.onSurface : Theme.onSurfaceVariant
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
    }
}
