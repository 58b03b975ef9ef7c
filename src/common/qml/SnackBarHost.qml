import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tavrin.Theme
import Tavrin.Common

// Draws the snack bar of SnackBars floating above the bottom of its parent.
Item {
    id: host

    // The bar along the bottom that is shown now (SnackBars.bottomBar), and how far it reaches up
    // from the host's bottom edge: the snack bar stays above it, whichever page shows it.
    readonly property Item clearOf: SnackBars.bottomBar && SnackBars.bottomBar.visible
                                    ? SnackBars.bottomBar : null
    readonly property real clearOfInset: clearOf ? insetOf(clearOf, host.height, clearOf.y, clearOf.height) : 0

    // The geometry passed along is what the inset follows: the window's and the bar's size and
    // the bar's place.
    function insetOf(item, hostHeight, itemY, itemHeight) {
        if (itemHeight <= 0)
            return 0
        return Math.max(0, hostHeight - item.mapToItem(host, 0, 0).y)
    }

    anchors.fill: parent
    z: 1000

    Rectangle {
        id: bar
        objectName: "snackBar"

        readonly property bool shown: SnackBars.visible

        width: Math.min(host.width - 32, 560)
        height: content.implicitHeight + 28
        anchors.horizontalCenter: parent.horizontalCenter
        y: shown ? host.height - height - 16 - host.clearOfInset : host.height + 8
        radius: 4
        color: Theme.inverseSurface
        opacity: shown ? 1 : 0
        visible: opacity > 0

        Behavior on opacity { NumberAnimation { duration: 150 } }
        Behavior on y { NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }

        MouseArea {
            // Clicking the message away counts as the user dismissing it.
            anchors.fill: parent
            onClicked: SnackBars.dismiss()
        }

        RowLayout {
            id: content
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 8
            spacing: 8

            Text {
                objectName: "snackBarText"
                Layout.fillWidth: true
                text: SnackBars.text
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
                font: Theme.bodyMedium
                color: Theme.onInverseSurface
            }
            Button {
                objectName: "snackBarAction"
                visible: SnackBars.actionText !== ""
                text: SnackBars.actionText
                flat: true
                Material.foreground: Theme.inversePrimary
                onClicked: SnackBars.triggerAction()
            }
        }
    }
}
