import QtQuick
import QtQuick.Controls
import Tavrin.Theme
import Tavrin.Common

// Two compact segments, "Сначала новые" (desc) and "Сначала старые" (asc); exactly one is chosen
// and no check mark is drawn.
Row {
    id: control

    property string direction: "desc"

    signal chosen(string value)

    readonly property var segments: [
        { value: "desc", icon: "arrow_downward", label: "Сначала новые" },
        { value: "asc", icon: "arrow_upward", label: "Сначала старые" },
    ]

    spacing: 0

    Repeater {
        model: control.segments
        AbstractButton {
            id: segment
            required property var modelData
            required property int index
            readonly property bool selected: control.direction === modelData.value

            objectName: "direction_" + modelData.value
            hoverEnabled: true
            implicitHeight: 36
            implicitWidth: content.implicitWidth + 16
            Accessible.name: modelData.label
            Accessible.checked: selected
            onClicked: control.chosen(modelData.value)

            contentItem: Item {
                Row {
                    id: content
                    anchors.centerIn: parent
                    spacing: 6
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: segment.modelData.icon
                        size: 18
                        color: segment.selected ? Theme.onSecondaryContainer : Theme.onSurface
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: segment.modelData.label
                        textFormat: Text.PlainText
                        font: Theme.labelLarge
                        color: segment.selected ? Theme.onSecondaryContainer : Theme.onSurface
                    }
                }
            }
            background: Rectangle {
                // One outlined control: the inner edges meet.
                radius: 8
                color: segment.selected ? Theme.secondaryContainer : "transparent"
                border.width: 1
                border.color: Theme.outline
                StateLayer {
                    radius: parent.radius
                    tint: Theme.onSurface
                    hovered: segment.hovered
                    pressed: segment.pressed
                }
            }
        }
    }
}
