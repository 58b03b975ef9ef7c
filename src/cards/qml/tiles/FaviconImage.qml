import QtQuick
import Tavrin.Theme
import Tavrin.Common

// A site icon of `size` pixels, or `fallback` (a globe unless told) whenever there is no icon
// to show: none given, still loading, failed now or earlier in this run, or empty.
Item {
    id: favicon

    property string source
    property int size: 14
    property string fallbackIcon: "public"
    property color fallbackColor: Theme.onSurfaceVariant
    // Failed earlier in this run: not asked for again.
    readonly property bool knownFailed: source !== "" && FailedImages.hasFailed(source)
    readonly property bool failed: source === "" || knownFailed || image.status === Image.Error
    readonly property bool shown: !failed && image.status === Image.Ready && image.implicitWidth > 0

    implicitWidth: size
    implicitHeight: size

    Image {
        id: image
        objectName: "faviconImage"
        anchors.fill: parent
        visible: favicon.shown
        source: favicon.knownFailed ? "" : favicon.source
        sourceSize.width: 64
        fillMode: Image.PreserveAspectFit
        asynchronous: true
        smooth: true
        onStatusChanged: {
            if (status === Image.Error)
                FailedImages.remember(source)
        }
    }
    Icon {
        objectName: "faviconFallback"
        anchors.centerIn: parent
        visible: !favicon.shown
        name: favicon.fallbackIcon
        size: favicon.size
        color: favicon.fallbackColor
    }
}
