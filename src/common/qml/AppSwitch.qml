import QtQuick
import QtQuick.Controls
import Tavrin.Theme

// A switch drawn as Material 3 draws it: a 52×32 track, a thumb that grows when on, primary
// colours when on and outline colours when off; an optional label on its left.
AbstractButton {
    id: control

    checkable: true
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    implicitWidth: (text !== "" ? label.implicitWidth + 16 : 0) + 52
    implicitHeight: 48
    Accessible.role: Accessible.CheckBox
    Accessible.name: text

    readonly property color onSurface38: Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.38)

    contentItem: Text {
        id: label
        text: control.text
        textFormat: Text.PlainText
        font: Theme.bodyLarge
        color: control.enabled ? Theme.onSurface : control.onSurface38
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        rightPadding: 52 + 16
        visible: control.text !== ""
    }

    indicator: Rectangle {
        id: track
        x: control.width - width
        anchors.verticalCenter: parent.verticalCenter
        width: 52
        height: 32
        radius: 16
        color: !control.enabled ? Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.12)
                                : control.checked ? Theme.primary : Theme.surfaceContainerHighest
        border.width: control.checked ? 0 : 2
        border.color: control.enabled ? Theme.outline : control.onSurface38

        Rectangle {
            id: halo
            anchors.centerIn: thumb
            width: 40
            height: 40
            radius: 20
            color: control.checked ? Theme.primary : Theme.onSurface
            opacity: control.pressed ? 0.12 : (control.hovered || control.visualFocus) ? 0.08 : 0
        }
        Rectangle {
            id: thumb
            readonly property real size: control.pressed ? 28 : control.checked ? 24 : 16
            width: size
            height: size
            radius: size / 2
            anchors.verticalCenter: parent.verticalCenter
            x: control.checked ? parent.width - 4 - size : (parent.height - size) / 2
            color: !control.enabled ? (control.checked ? Theme.surface : control.onSurface38)
                                    : control.checked ? Theme.onPrimary : Theme.outline

            Behavior on x { NumberAnimation { duration: 120; easing.type: Easing.OutCubic } }
        }
    }
}
