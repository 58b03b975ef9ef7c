import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tavrin.Theme

// The shape and states shared by the four buttons: a pill 40 high with a sentence-case label, an
// optional leading icon, the state layer, a focus ring, and a spinner in place of the label while
// `busy` (the button keeps its width and takes no clicks).
AbstractButton {
    id: button

    property string iconName
    property bool busy: false
    property color containerColor: "transparent"
    property color contentColor: Theme.primary
    property color outlineColor: "transparent"
    // Disabled buttons draw their container and border only when they have one.
    readonly property bool hasContainer: containerColor.a > 0

    readonly property color effectiveContent: enabled ? contentColor
                                                      : Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.38)

    implicitWidth: Math.max(64, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: 40
    leftPadding: iconName !== "" ? 16 : 24
    rightPadding: 24
    topPadding: 0
    bottomPadding: 0
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    font: Theme.labelLarge
    Accessible.name: text

    Keys.onReturnPressed: if (enabled && !busy) clicked()
    Keys.onEnterPressed: if (enabled && !busy) clicked()
    // A busy button takes no key presses either.
    Keys.onPressed: (event) => { if (busy) event.accepted = true }
    Keys.onReleased: (event) => { if (busy) event.accepted = true }

    contentItem: Item {
        implicitWidth: row.implicitWidth
        implicitHeight: 20

        Row {
            id: row
            anchors.centerIn: parent
            spacing: 8
            opacity: button.busy ? 0 : 1

            Icon {
                visible: button.iconName !== ""
                name: button.iconName
                size: 18
                color: button.effectiveContent
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                text: button.text
                textFormat: Text.PlainText
                font.family: button.font.family
                font.pixelSize: button.font.pixelSize
                font.weight: button.font.weight
                font.letterSpacing: button.font.letterSpacing
                font.capitalization: Font.MixedCase
                color: button.effectiveContent
                elide: Text.ElideRight
                anchors.verticalCenter: parent.verticalCenter
            }
        }
        BusyIndicator {
            anchors.centerIn: parent
            width: 24
            height: 24
            running: button.busy
            visible: running
            Material.accent: button.contentColor
        }
    }

    background: Rectangle {
        implicitHeight: 40
        radius: height / 2
        color: !button.enabled && button.hasContainer
               ? Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.12)
               : button.containerColor
        border.width: button.outlineColor.a > 0 ? 1 : 0
        border.color: button.enabled ? button.outlineColor
                                     : Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.12)
        clip: true

        StateLayer {
            radius: parent.radius
            tint: button.contentColor
            enabled: button.enabled && !button.busy
            hovered: button.hovered
            pressed: button.pressed
            focused: button.visualFocus
        }
        Rectangle {
            anchors.fill: parent
            anchors.margins: -3
            radius: height / 2
            color: "transparent"
            border.width: 2
            border.color: Theme.secondary
            visible: button.visualFocus
        }
    }

    // A busy button swallows presses without reporting them.
    MouseArea {
        anchors.fill: parent
        enabled: button.busy
        visible: enabled
    }
}
