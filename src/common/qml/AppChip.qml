import QtQuick
import QtQuick.Controls
import Tavrin.Theme

// A chip 32 high: an assist chip when not checkable, a filter chip when checkable (a check mark
// and the secondary container once chosen).
AbstractButton {
    id: chip

    property string iconName

    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    implicitHeight: 32
    implicitWidth: row.implicitWidth + leftPadding + rightPadding
    leftPadding: (iconName !== "" || checked) ? 8 : 16
    rightPadding: 16
    Accessible.name: text

    Keys.onReturnPressed: toggle()

    function toggle() {
        if (checkable)
            checked = !checked
        clicked()
    }

    readonly property color contentColor: !enabled ? Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.38)
                                                   : checked ? Theme.onSecondaryContainer : Theme.onSurfaceVariant

    contentItem: Item {
        implicitWidth: row.implicitWidth
        Row {
            id: row
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8

            Icon {
                visible: chip.checked || chip.iconName !== ""
                name: chip.checked ? "check" : chip.iconName
                size: 18
                color: chip.checked ? Theme.onSecondaryContainer : Theme.primary
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                text: chip.text
                textFormat: Text.PlainText
                font: Theme.labelLarge
                color: chip.contentColor
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }

    background: Rectangle {
        radius: 8
        color: chip.checked ? Theme.secondaryContainer : "transparent"
        border.width: chip.checked ? 0 : 1
        border.color: Theme.outlineVariant
        clip: true

        StateLayer {
            radius: parent.radius
            tint: chip.checked ? Theme.onSecondaryContainer : Theme.onSurfaceVariant
            hovered: chip.hovered
            pressed: chip.pressed
            focused: chip.visualFocus
        }
    }
}
