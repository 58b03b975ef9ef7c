import QtQuick
import QtQuick.Controls
import Tavrin.Theme
import Tavrin.Common

// One AI action of the card page: a tonal button at least 64 high with a 20 px icon above a
// centred label in small type, on two lines where one is too narrow.
AbstractButton {
    id: chip

    property string iconName
    // The label as shown: the text, with soft hyphens where a long word may break.
    property string labelText: text

    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    implicitHeight: Math.max(64, column.implicitHeight + 16)
    Accessible.name: text
    Keys.onReturnPressed: if (enabled) clicked()
    Keys.onSpacePressed: if (enabled) clicked()

    readonly property color contentColor: enabled ? Theme.onSecondaryContainer
                                                  : Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.38)

    background: Rectangle {
        radius: 12
        color: chip.enabled ? Theme.secondaryContainer
                            : Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.12)
        StateLayer {
            anchors.fill: parent
            radius: parent.radius
            tint: chip.contentColor
            hovered: chip.hovered && chip.enabled
            focused: chip.visualFocus
            pressed: chip.pressed
        }
    }
    contentItem: Item {
        Column {
            id: column
            anchors.centerIn: parent
            width: parent.width - 8
            spacing: 4
            Icon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: chip.iconName
                size: 20
                color: chip.contentColor
            }
            Text {
                objectName: "aiActionLabel"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: chip.labelText
                textFormat: Text.PlainText
                // A narrow window wraps a long label (at its soft hyphen) and keeps its size, as the
                // card page's other tiles do.
                wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                font.family: Theme.labelMedium.family
                font.pointSize: 11.5
                font.weight: Font.Medium
                lineHeight: 1.15
                color: chip.contentColor
            }
        }
    }
}
