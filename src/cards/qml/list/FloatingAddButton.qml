import QtQuick
import QtQuick.Controls
import Tavrin.Theme
import Tavrin.Common

// The round floating button of a page's main action.
AbstractButton {
    id: button

    property string iconName: "add"
    property string tip

    implicitWidth: 56
    implicitHeight: 56

    background: RaisedSurface {
        radius: Theme.fabRadius
        elevation: hover.hovered ? Theme.fabElevation + 2 : Theme.fabElevation + 1
        color: button.pressed ? Qt.darker(Theme.primaryContainer, 1.08) : Theme.primaryContainer
    }
    contentItem: Icon {
        name: button.iconName
        size: 24
        color: Theme.onPrimaryContainer
    }

    HoverHandler { id: hover }
    ToolTip.visible: tip !== "" && hover.hovered
    ToolTip.text: tip
    ToolTip.delay: 600
}
