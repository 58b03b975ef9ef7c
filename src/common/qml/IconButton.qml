import QtQuick
import QtQuick.Controls
import Tavrin.Theme

// A round button showing one icon, with an optional tooltip.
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

    ToolTip.visible: tip !== "" && hovered
    ToolTip.text: tip
    ToolTip.delay: 600
}
