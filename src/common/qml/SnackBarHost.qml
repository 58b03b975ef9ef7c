import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tavrin.Theme
import Tavrin.Common

// Draws the snack bar of SnackBars floating above the bottom of its parent, and above every dialog
// and sheet open in the window.
Item {
    id: host

    // The bar along the bottom that is shown now (SnackBars.bottomBar), and how far it reaches up
    // from the host's bottom edge: the snack bar stays above it, whichever page shows it.
    readonly property Item clearOf: SnackBars.bottomBar && SnackBars.bottomBar.visible
                                    ? SnackBars.bottomBar : null
    readonly property real clearOfInset: clearOf ? insetOf(clearOf, host.height, clearOf.y, clearOf.height) : 0
    // The drawn bar (it lives in the window's overlay, not under the host).
    readonly property alias bar: bar

    // The geometry passed along is what the inset follows: the window's and the bar's size and
    // the bar's place.
    function insetOf(item, hostHeight, itemY, itemHeight) {
        if (itemHeight <= 0)
            return 0
        return Math.max(0, hostHeight - item.mapToItem(host, 0, 0).y)
    }

    objectName: "snackBarHost"
    anchors.fill: parent

    // Dialogs and sheets are popups in the window's overlay, each above the scrim it dims the
    // window with; an item of the window itself is always under them. The snack bar is a popup
    // too, stacked above them all: seen above the scrim, and its action takes the click (the
    // overlay hands a press to the topmost popup holding it). It never takes the keyboard focus,
    // so Esc and typing stay with the dialog below.
    Popup {
        id: popup

        readonly property bool shown: SnackBars.visible

        width: Math.min(host.width - 32, 560)
        height: bar.implicitHeight
        x: (host.width - width) / 2
        y: shown ? host.height - height - 16 - host.clearOfInset : host.height + 8
        z: 10000
        padding: 0
        modal: false
        dim: false
        focus: false
        closePolicy: Popup.NoAutoClose
        visible: bar.opacity > 0
        enter: null
        exit: null
        background: null

        Behavior on y { NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }

        contentItem: Rectangle {
            id: bar
            objectName: "snackBar"

            implicitHeight: content.implicitHeight + 28
            radius: 4
            color: Theme.inverseSurface
            opacity: popup.shown ? 1 : 0

            Behavior on opacity { NumberAnimation { duration: 150 } }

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

                BusyIndicator {
                    objectName: "snackBarProgress"
                    visible: SnackBars.progress
                    running: visible
                    padding: 0
                    Layout.preferredWidth: 18
                    Layout.preferredHeight: 18
                    Layout.rightMargin: 8
                    Material.accent: Theme.inversePrimary
                }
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
                TextButton {
                    objectName: "snackBarAction"
                    visible: SnackBars.actionText !== ""
                    text: SnackBars.actionText
                    contentColor: Theme.inversePrimary
                    // The focus stays in the dialog or page below.
                    focusPolicy: Qt.NoFocus
                    onClicked: SnackBars.triggerAction()
                }
            }
        }
    }
}
