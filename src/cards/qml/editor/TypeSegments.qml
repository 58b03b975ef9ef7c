import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrin.Theme
import Tavrin.Common

// The single-choice segmented control of the five link types.
Rectangle {
    id: control

    property int current: 0
    readonly property var labels: ["Ссылка", "Статья", "Картинка", "Видео", "Документ"]
    readonly property var icons: ["link", "article", "image", "play_circle_outline", "description"]
    // When the longest label does not fit its segment the segments show their icons (the label
    // becomes the tip): cut words like "Ссы…" say nothing.
    readonly property bool iconsOnly: {
        let widest = 0
        for (const label of labels)
            widest = Math.max(widest, labelMetrics.advanceWidth(label))
        return widest + 16 > (width - 2) / labels.length
    }

    signal chosen(int segment)

    implicitHeight: 40
    implicitWidth: 400
    radius: height / 2
    color: "transparent"
    border.color: Theme.outline
    border.width: 1
    clip: true

    FontMetrics { id: labelMetrics; font: Theme.labelLarge }

    RowLayout {
        anchors.fill: parent
        anchors.margins: 1
        spacing: 0

        Repeater {
            model: control.labels
            delegate: Rectangle {
                id: segment
                required property string modelData
                required property int index
                readonly property bool selected: index === control.current
                objectName: "typeSegment" + index
                Layout.fillWidth: true
                Layout.fillHeight: true
                color: selected ? Theme.secondaryContainer : "transparent"
                radius: index === 0 || index === control.labels.length - 1 ? height / 2 : 0

                // Square inner edges of the end segments.
                Rectangle {
                    visible: segment.radius > 0 && segment.selected
                    width: parent.width / 2
                    height: parent.height
                    x: segment.index === 0 ? parent.width / 2 : 0
                    color: Theme.secondaryContainer
                }
                Rectangle {
                    visible: segment.index > 0
                    width: 1
                    height: parent.height
                    color: Theme.outline
                }
                Icon {
                    objectName: "typeSegmentIcon"
                    anchors.centerIn: parent
                    visible: control.iconsOnly
                    name: control.icons[segment.index]
                    size: 20
                    color: segment.selected ? Theme.onSecondaryContainer : Theme.onSurface
                }
                Text {
                    objectName: "typeSegmentLabel"
                    anchors.centerIn: parent
                    visible: !control.iconsOnly
                    width: parent.width - 8
                    horizontalAlignment: Text.AlignHCenter
                    text: segment.modelData
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font: Theme.labelLarge
                    color: segment.selected ? Theme.onSecondaryContainer : Theme.onSurface
                }
                StateLayer {
                    anchors.fill: parent
                    hovered: tap.containsMouse
                    pressed: tap.pressed
                }
                MouseArea {
                    id: tap
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: control.chosen(segment.index)
                }
                ToolTip {
                    visible: control.iconsOnly && tap.containsMouse
                    delay: 500
                    text: segment.modelData
                }
            }
        }
    }
}
