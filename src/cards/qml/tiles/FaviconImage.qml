import QtQuick
import Tavrin.Theme
import Tavrin.Common

// A site icon of `size` pixels, or `fallback` (a globe unless told) when there is none or it
// cannot be loaded.
Item {
    id: favicon

    property string source
    property int size: 14
    property string fallbackIcon: "public"
    property color fallbackColor: Theme.onSurfaceVariant
    readonly property bool failed: source === "" || image.status === Image.Error

    implicitWidth: size
    implicitHeight: size

    Image {
        id: image
        anchors.fill: parent
        visible: !favicon.failed
        source: favicon.source
        sourceSize.width: 64
        fillMode: Image.PreserveAspectFit
        asynchronous: true
        smooth: true
    }
    Icon {
        anchors.centerIn: parent
        visible: favicon.failed
        name: favicon.fallbackIcon
        size: favicon.size
        color: favicon.fallbackColor
    }
}
