import QtQuick
import Tavrin.Theme

// A glyph of the Material icon font, by its ligature name ("folder", "star", ...).
Text {
    id: icon

    property string name
    property int size: 24

    text: icon.name
    textFormat: Text.PlainText
    font.family: "Material Icons"
    font.pixelSize: icon.size
    color: Theme.onSurfaceVariant
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    renderType: Text.QtRendering
}
