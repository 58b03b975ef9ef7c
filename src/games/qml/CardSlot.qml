import QtQuick
import Tavrin.Theme
import Tavrin.Common

// The place of a pile without cards: a grey outline with an icon or a label (the suit of an empty
// foundation); amber while a card that may be dropped there hovers over it.
Rectangle {
    id: slot

    property string iconName
    property string label
    property bool highlighted: false

    radius: 6
    color: "transparent"
    border.width: highlighted ? 2 : 1
    border.color: highlighted ? "#FFC107" : Qt.rgba(0.62, 0.62, 0.62, 0.5)

    Icon {
        anchors.centerIn: parent
        visible: slot.iconName !== ""
        name: slot.iconName
        size: Math.max(12, Math.min(slot.width * 0.5, 32))
        color: "#9E9E9E"
    }
    Text {
        anchors.centerIn: parent
        visible: slot.label !== ""
        text: slot.label
        textFormat: Text.PlainText
        font.pixelSize: Math.max(1, slot.height * 0.3)
        color: Qt.rgba(0.62, 0.62, 0.62, 0.6)
    }
}
