import QtQuick
import QtQuick.Controls
import Tavrin.Theme

// A round button showing one icon, with an optional tooltip. Its own round state layer replaces
// the toolkit's Material 2 highlight, which ignores our theme and drew a light square in the dark.
ToolButton {
    id: button

    property string iconName
    property int iconSize: 24
    property color iconColor: Theme.onSurfaceVariant
    property string tip

    implicitWidth: iconSize + 24
    implicitHeight: iconSize + 24
    padding: 0

    contentItem: Icon {
        name: button.iconName
        size: button.iconSize
        color: button.enabled ? button.iconColor : Theme.outline
    }

    background: StateLayer {
        implicitWidth: button.implicitWidth
        implicitHeight: button.implicitHeight
        radius: Math.min(width, height) / 2
        tint: button.iconColor
        hovered: button.hovered
        pressed: button.down
        focused: button.visualFocus
        enabled: button.enabled
    }

    ToolTip.visible: tip !== "" && hovered
    ToolTip.text: tip
    ToolTip.delay: 600
}
