import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrin.Theme

// Material 3 segmented buttons with exactly one chosen segment (a check mark before its label).
// The segments share the row's width equally.
RowLayout {
    id: control

    // [{ value, label }]
    property var segments: []
    property var value
    // The colour the control stands on (cards and sheets: surfaceContainerLow); unchosen segments
    // show it.
    property color surfaceColor: Theme.surfaceContainerLow

    signal chosen(var value)

    spacing: 0

    Repeater {
        model: control.segments

        AbstractButton {
            id: segment

            required property var modelData
            required property int index
            readonly property bool selected: control.value === modelData.value

            objectName: "segment_" + modelData.value
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            implicitHeight: 40
            hoverEnabled: true
            focusPolicy: Qt.StrongFocus
            Accessible.role: Accessible.RadioButton
            Accessible.name: modelData.label
            Accessible.checked: selected
            onClicked: control.chosen(modelData.value)

            contentItem: Item {
                implicitWidth: content.implicitWidth
                RowLayout {
                    id: content
                    anchors.centerIn: parent
                    width: Math.min(implicitWidth, parent.width - 8)
                    spacing: 6
                    Icon {
                        visible: segment.selected
                        name: "check"
                        size: 18
                        color: Theme.onSecondaryContainer
                    }
                    Text {
                        Layout.fillWidth: true
                        text: segment.modelData.label
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        horizontalAlignment: Text.AlignHCenter
                        font: Theme.labelLarge
                        color: segment.selected ? Theme.onSecondaryContainer : Theme.onSurface
                    }
                }
            }
            background: Rectangle {
                // The outer ends are round; inner edges meet.
                radius: segment.index === 0 || segment.index === control.segments.length - 1 ? 20 : 0
                color: segment.selected ? Theme.secondaryContainer : control.surfaceColor
                border.width: 1
                border.color: Theme.outline

                Rectangle {
                    // Squares the inner side of an end segment.
                    visible: control.segments.length > 1 && parent.radius > 0
                    width: parent.width / 2
                    height: parent.height
                    x: segment.index === 0 ? parent.width / 2 : 0
                    color: parent.color
                    border.width: 1
                    border.color: Theme.outline
                    Rectangle {
                        // Hides the square's border where it crosses the segment's middle.
                        width: 2
                        height: parent.height - 2
                        y: 1
                        x: segment.index === 0 ? -1 : parent.width - 1
                        color: parent.color
                    }
                }
                StateLayer {
                    radius: parent.radius
                    tint: Theme.onSurface
                    hovered: segment.hovered
                    pressed: segment.pressed
                    focused: segment.visualFocus
                }
            }
        }
    }
}
