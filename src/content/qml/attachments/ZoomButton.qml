import QtQuick
import Tavrin.Theme
import Tavrin.Common

// A round zoom button floating over a picture.
Rectangle {
    id: button

    property alias iconName: icon.iconName
    property alias tip: icon.tip

    signal clicked()

    implicitWidth: 48
    implicitHeight: 48
    radius: 24
    color: Theme.surfaceContainerHigh
    IconButton {
        id: icon
        anchors.centerIn: parent
        iconColor: Theme.onSurface
        onClicked: button.clicked()
    }
}
