import QtQuick
import Tavrin.Theme

// Stand-in until the shared control is in Tavrin.Common: the hover and press overlay.
Rectangle {
    property bool hovered: false
    property bool pressed: false
    property bool focused: false
    property color tint: Theme.onSurface

    color: tint
    radius: parent ? parent.radius || 0 : 0
    opacity: pressed ? 0.12 : (hovered || focused ? 0.08 : 0)
}
