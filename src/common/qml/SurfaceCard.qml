import QtQuick
import Tavrin.Theme

// A Material 3 card: a rounded, slightly raised surface with the theme's card border. Content goes
// inside, placed by the user (anchors or a layout with `padding` as margins).
Rectangle {
    property int padding: 16

    radius: Theme.cardRadius
    color: Theme.surfaceContainerLow
    border.color: Theme.cardBorder
    border.width: Theme.cardBorderWidth
}
