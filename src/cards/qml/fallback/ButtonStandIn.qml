import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tavrin.Theme
import Tavrin.Common

// Stands in for the shared Material 3 buttons until they are part of Tavrin.Common: a pill 40
// high with a sentence-case label, an optional icon and a spinner while busy.
AbstractButton {
    id: button

    property string iconName
    property bool busy: false
    property color containerColor: "transparent"
    property color contentColor: Theme.primary
    property color outlineColor: "transparent"

    implicitWidth: Math.max(64, row.implicitWidth + leftPadding + rightPadding)
    implicitHeight: 40
    leftPadding: iconName !== "" ? 16 : 24
    rightPadding: 24
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus

    background: Rectangle {
        radius: height / 2
        color: button.containerColor
        border.color: button.outlineColor
        border.width: button.outlineColor.a > 0 ? 1 : 0
        opacity: button.enabled ? 1 : 0.38
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: button.contentColor
            opacity: button.pressed ? 0.12 : (button.hovered ? 0.08 : 0)
        }
    }
    contentItem: Item {
        implicitWidth: row.implicitWidth
        implicitHeight: 40
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 8
            visible: !button.busy
            Icon {
                visible: button.iconName !== ""
                name: button.iconName
                size: 18
                color: button.contentColor
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                text: button.text
                textFormat: Text.PlainText
                font: Theme.labelLarge
                color: button.contentColor
                anchors.verticalCenter: parent.verticalCenter
            }
        }
        BusyIndicator {
            anchors.centerIn: parent
            width: 24
            height: 24
            visible: button.busy
            running: visible
            Material.accent: button.contentColor
        }
    }
}
