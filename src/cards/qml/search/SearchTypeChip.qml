import QtQuick
import QtQuick.Controls
import Tavrin.Theme
import Tavrin.Common

// One chip of the search's type row: selected or not, no check mark.
AbstractButton {
    id: chip

    property bool selected: false

    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    implicitHeight: 32
    implicitWidth: label.implicitWidth + 32
    Accessible.name: text
    Accessible.checked: selected
    Keys.onReturnPressed: clicked()

    contentItem: Text {
        id: label
        text: chip.text
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        font: Theme.labelLarge
        color: chip.selected ? Theme.onSecondaryContainer : Theme.onSurfaceVariant
    }
    background: Rectangle {
        radius: 8
        color: chip.selected ? Theme.secondaryContainer : "transparent"
        border.width: chip.selected ? 0 : 1
        border.color: Theme.outlineVariant
        StateLayer {
            radius: parent.radius
            tint: chip.selected ? Theme.onSecondaryContainer : Theme.onSurfaceVariant
            hovered: chip.hovered
            pressed: chip.pressed
            focused: chip.visualFocus
        }
    }
}
