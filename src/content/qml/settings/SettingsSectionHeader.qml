import QtQuick
import Tavrin.Theme

// The heading of one section of the settings screen.
Text {
    property string title

    text: title
    textFormat: Text.PlainText
    elide: Text.ElideRight
    font: Theme.labelMedium
    color: Theme.onSurfaceVariant
    leftPadding: 16
    topPadding: 16
    bottomPadding: 8
}
