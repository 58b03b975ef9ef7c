import QtQuick
import QtQuick.Controls
import Tavrin.ContentCore

// A picture centred in the view, fitted at first; the wheel (with Ctrl), a pinch or a double
// click zooms it (up to 8 times), and it pans when larger than the view.
Item {
    id: root

    property alias image: picture.image
    property real zoom: 1
    readonly property real maxZoom: 8

    objectName: "imageFileView"
    clip: true

    function setZoom(value) {
        root.zoom = Math.max(1, Math.min(root.maxZoom, value))
    }

    Flickable {
        id: flick
        objectName: "imageFlickable"
        anchors.fill: parent
        contentWidth: width * root.zoom
        contentHeight: height * root.zoom
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        ScrollBar.horizontal: ScrollBar {}

        PinchArea {
            width: flick.contentWidth
            height: flick.contentHeight
            pinch.minimumScale: 1
            pinch.maximumScale: root.maxZoom
            property real startZoom: 1
            onPinchStarted: startZoom = root.zoom
            onPinchUpdated: function (pinch) { root.setZoom(startZoom * pinch.scale) }

            ImageBytesItem {
                id: picture
                objectName: "imagePicture"
                anchors.fill: parent
            }
            MouseArea {
                anchors.fill: parent
                onDoubleClicked: root.setZoom(root.zoom > 1 ? 1 : 2)
                onWheel: function (wheel) {
                    if (wheel.modifiers & Qt.ControlModifier)
                        root.setZoom(root.zoom * (wheel.angleDelta.y > 0 ? 1.25 : 0.8))
                    else
                        wheel.accepted = false
                }
            }
        }
    }
    Row {
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        spacing: 8
        ZoomButton { objectName: "zoomOutButton"; iconName: "zoom_out"; tip: "Уменьшить"; onClicked: root.setZoom(root.zoom / 1.5) }
        ZoomButton { objectName: "zoomInButton"; iconName: "zoom_in"; tip: "Увеличить"; onClicked: root.setZoom(root.zoom * 1.5) }
    }
}
