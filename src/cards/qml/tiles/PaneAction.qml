import QtQuick
import Tavrin.Theme
import Tavrin.Common

// One action of a row's swipe pane: an icon over a label on a coloured half with two rounded
// corners on its outer side.
Item {
    id: action

    property bool roundLeft: true
    property string iconName
    property string label
    property color fill
    property color ink

    signal triggered()

    Rectangle {
        anchors.fill: parent
        radius: 12
        color: action.fill
    }
    Rectangle {
        // Squares off the inner side, so that only the outer corners stay round.
        x: action.roundLeft ? parent.width - width : 0
        width: Math.min(12, parent.width)
        height: parent.height
        color: action.fill
    }
    Column {
        anchors.centerIn: parent
        spacing: 4

        Icon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: action.iconName
            size: 22
            color: action.ink
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: action.label
            textFormat: Text.PlainText
            font: Theme.labelMedium
            color: action.ink
        }
    }
    MouseArea {
        anchors.fill: parent
        onClicked: action.triggered()
    }
}
