import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tavrin.Theme
import Tavrin.Common

// Pull to refresh over a Flickable: dragging the content down past its top by `threshold` and
// letting go emits refresh(); the indicator then spins while `refreshing` holds. Lay it over the
// flickable (same geometry); it takes no input of its own.
Item {
    id: pull

    property Flickable flickable: null
    property bool refreshing: false
    property real threshold: 72

    signal refresh()

    readonly property real distance: flickable ? Math.max(0, -flickable.verticalOvershoot) : 0
    readonly property bool armed: distance >= threshold

    Connections {
        target: pull.flickable
        function onDraggingChanged() {
            if (!pull.flickable.dragging && pull.armed && !pull.refreshing)
                pull.refresh()
        }
    }

    Rectangle {
        id: indicator
        objectName: "pullIndicator"

        readonly property bool shown: pull.refreshing || pull.distance > 4

        width: 40
        height: 40
        radius: 20
        anchors.horizontalCenter: parent.horizontalCenter
        y: pull.refreshing ? 16 : Math.min(pull.distance, pull.threshold) - height + 16 * Math.min(1, pull.distance / pull.threshold)
        visible: shown
        color: Theme.surfaceContainerHigh
        border.width: 1
        border.color: Theme.outlineVariant

        Behavior on y {
            enabled: !pull.flickable || !pull.flickable.dragging
            NumberAnimation { duration: 150 }
        }

        BusyIndicator {
            anchors.centerIn: parent
            width: 32
            height: 32
            running: pull.refreshing
            visible: pull.refreshing
            Material.accent: Theme.primary
        }
        Icon {
            anchors.centerIn: parent
            visible: !pull.refreshing
            name: "refresh"
            size: 22
            color: pull.armed ? Theme.primary : Theme.onSurfaceVariant
            rotation: 270 * Math.min(1, pull.distance / pull.threshold)
        }
    }
}
