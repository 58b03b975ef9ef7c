import QtQuick
import Tavrin.Theme
import Tavrin.Common
import Tavrin.GamesCore

// One tile of the games hub: the game's gradient, its icon at the top, title and subtitle at the
// bottom. A tile with an action is rounded, shows a ripple and opens on click, Enter or Space.
Item {
    id: tile

    property string title
    property string subtitle
    property string iconName
    property color startColor
    property color endColor
    // Called on a tap; none for a tile that only shows.
    property var action: null
    readonly property bool tappable: action !== null

    implicitHeight: 180
    activeFocusOnTab: tappable
    Accessible.role: Accessible.Button
    Accessible.name: title

    Keys.onReturnPressed: if (tappable) action()
    Keys.onEnterPressed: if (tappable) action()
    Keys.onSpacePressed: if (tappable) action()

    GradientTileItem {
        anchors.fill: parent
        startColor: tile.startColor
        endColor: tile.endColor
        radius: tile.tappable ? 16 : 0
    }

    Icon {
        x: 20
        y: 20
        name: tile.iconName
        size: 44
        color: "white"
    }

    Column {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 20
        spacing: 2

        Text {
            width: parent.width
            text: tile.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.family: Theme.titleLarge.family
            font.pixelSize: 22
            font.bold: true
            color: "white"
        }
        Text {
            width: parent.width
            text: tile.subtitle
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font: Theme.bodyMedium
            color: Qt.rgba(1, 1, 1, 0.85)
        }
    }

    // The ripple: a light wash that grows from the press point.
    Item {
        anchors.fill: parent
        visible: tile.tappable
        clip: true

        Rectangle {
            id: ripple
            property real size: 0
            width: size
            height: size
            radius: size / 2
            color: "white"
            opacity: 0
        }
        StateLayer {
            radius: 16
            tint: "white"
            hovered: mouse.containsMouse
            pressed: mouse.pressed
            focused: tile.activeFocus
        }
        ParallelAnimation {
            id: rippleAnimation
            NumberAnimation { target: ripple; property: "size"; from: 0; to: Math.max(tile.width, tile.height) * 2.2; duration: 350 }
            NumberAnimation { target: ripple; property: "opacity"; from: 0.25; to: 0; duration: 450 }
        }
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        enabled: tile.tappable
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onPressed: (event) => {
            ripple.x = Qt.binding(() => event.x - ripple.size / 2)
            ripple.y = Qt.binding(() => event.y - ripple.size / 2)
            rippleAnimation.restart()
        }
        onClicked: tile.action()
    }
}
