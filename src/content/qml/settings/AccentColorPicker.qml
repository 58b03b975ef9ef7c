import QtQuick
import QtQuick.Controls
import Tavrin.Theme
import Tavrin.Common

// The accent swatches: the system colours (the wallpaper's, index -1) first, then the six
// palette colours. The chosen one carries a check mark.
Flow {
    id: picker

    property int current: Theme.accent.index
    property var colors: Theme.accent.palette

    signal chosen(int index)

    spacing: 12

    AbstractButton {
        objectName: "accentSwatch:-1"
        width: 36
        height: 36
        hoverEnabled: true
        Accessible.name: "Система (цвет из обоев)"
        ToolTip.visible: hovered
        ToolTip.text: "Система (цвет из обоев)"
        ToolTip.delay: 600
        onClicked: picker.chosen(-1)

        background: Rectangle {
            radius: 18
            color: Theme.surfaceContainerHighest
            border.width: picker.current === -1 ? 2 : 1
            border.color: picker.current === -1 ? Theme.primary : Theme.outlineVariant
        }
        contentItem: Icon {
            name: picker.current === -1 ? "check" : "wallpaper"
            size: 20
            color: Theme.onSurface
        }
    }

    Repeater {
        model: picker.colors

        AbstractButton {
            id: swatch

            required property color modelData
            required property int index

            objectName: "accentSwatch:" + index
            width: 36
            height: 36
            hoverEnabled: true
            Accessible.name: "Цвет " + (index + 1)
            onClicked: picker.chosen(index)

            background: Rectangle {
                radius: 18
                color: swatch.modelData
                border.width: swatch.hovered ? 2 : 0
                border.color: Theme.onSurface
            }
            contentItem: Icon {
                visible: picker.current === swatch.index
                name: "check"
                size: 20
                color: "white"
            }
        }
    }
}
