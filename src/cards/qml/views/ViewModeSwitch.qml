import QtQuick
import QtQuick.Controls
import Tavrin.Theme
import Tavrin.Common
import Tavrin.CardsCore

// The four layouts as one segmented control of icons; exactly one segment is chosen.
Rectangle {
    id: control

    property int mode: CardViewMode.List

    signal chosen(int mode)

    readonly property var segments: [
        { mode: CardViewMode.List, icon: "view_list", tip: "Список" },
        { mode: CardViewMode.Grid, icon: "grid_view", tip: "Сетка" },
        { mode: CardViewMode.Masonry, icon: "dashboard", tip: "Плитка" },
        { mode: CardViewMode.Headlines, icon: "format_list_bulleted", tip: "Заголовки" }
    ]

    objectName: "viewModeSwitch"
    implicitWidth: segments.length * 44
    implicitHeight: 32
    radius: height / 2
    color: "transparent"
    border.width: 1
    border.color: Theme.outline
    clip: true

    Row {
        anchors.fill: parent

        Repeater {
            model: control.segments

            Item {
                id: segment

                required property var modelData
                required property int index
                readonly property bool current: control.mode === modelData.mode

                objectName: "viewMode" + index
                width: 44
                height: control.height

                Rectangle {
                    anchors.fill: parent
                    anchors.margins: 1
                    visible: segment.current
                    color: Theme.secondaryContainer
                    radius: segment.index === 0 || segment.index === control.segments.length - 1 ? height / 2 : 0
                }
                Rectangle {
                    // Squares the inner side of an end segment's fill.
                    visible: segment.current && (segment.index === 0 || segment.index === control.segments.length - 1)
                    x: segment.index === 0 ? parent.width / 2 : 1
                    y: 1
                    width: parent.width / 2 - 1
                    height: parent.height - 2
                    color: Theme.secondaryContainer
                }
                Rectangle {
                    visible: segment.index > 0
                    width: 1
                    height: parent.height
                    color: Theme.outline
                }
                Icon {
                    anchors.centerIn: parent
                    name: segment.modelData.icon
                    size: 20
                    color: segment.current ? Theme.onSecondaryContainer : Theme.onSurface
                }
                MouseArea {
                    id: area
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: control.chosen(segment.modelData.mode)
                }
                ToolTip.visible: area.containsMouse
                ToolTip.text: segment.modelData.tip
                ToolTip.delay: 600
            }
        }
    }
}
