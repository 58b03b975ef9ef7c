import QtQuick
import Tavrin.Theme

// The translucent overlay that shows hover, focus and press on an interactive surface: 8 % of
// the content colour on hover or focus, 12 % while pressed.
Rectangle {
    id: layer

    property bool hovered: false
    property bool pressed: false
    property bool focused: false
    property color tint: Theme.onSurface

    anchors.fill: parent
    color: tint
    opacity: !enabled ? 0 : pressed ? 0.12 : (hovered || focused) ? 0.08 : 0
    visible: opacity > 0

    Behavior on opacity { NumberAnimation { duration: 100 } }
}
