import QtQuick
import QtQuick.Controls
import Tavrin.Theme

// A modal sheet that rises from the bottom edge: full width, at most 0.9 of the window height,
// with a drag handle; dragging it down or tapping outside closes it. Taller content scrolls.
Popup {
    id: sheet

    // The item shown inside; it may declare `signal finished(var result)` to close the sheet.
    property Item contentView
    property var result: undefined

    parent: Overlay.overlay
    modal: true
    focus: true
    dim: true
    // Material 3's scrim: black at 32 % in both themes.
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.32) }
    x: 0
    width: parent ? parent.width : 0
    height: Math.min(column.implicitHeight + 24, parent ? parent.height * 0.9 : 0)
    y: parent ? parent.height - height + dragOffset : 0
    padding: 0
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    property real dragOffset: 0

    enter: Transition { NumberAnimation { property: "dragOffset"; from: sheet.height; to: 0; duration: 200; easing.type: Easing.OutCubic } }
    exit: Transition { NumberAnimation { property: "dragOffset"; to: sheet.height; duration: 150 } }

    background: Rectangle {
        color: Theme.surfaceContainerLow
        radius: 28
        // Only the top corners are rounded.
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 28; color: parent.color }
    }

    contentItem: Item {
        clip: true

        Column {
            id: column
            width: parent.width

            Item {
                objectName: "dragHandle"
                width: parent.width
                height: 24

                Rectangle {
                    anchors.centerIn: parent
                    width: 32
                    height: 4
                    radius: 2
                    color: Theme.onSurfaceVariant
                    opacity: 0.4
                }
                DragHandler {
                    target: null
                    yAxis.enabled: true
                    xAxis.enabled: false
                    onTranslationChanged: sheet.dragOffset = Math.max(0, translation.y)
                    onActiveChanged: {
                        if (active)
                            return
                        if (sheet.dragOffset > sheet.height * 0.3)
                            sheet.close()
                        else
                            sheet.dragOffset = 0
                    }
                }
            }
            PopupScroller {
                width: parent.width
                contentView: sheet.contentView
                height: sheet.contentView ? Math.min(sheet.contentView.implicitHeight,
                                                     (sheet.parent ? sheet.parent.height * 0.9 : 0) - 24) : 0
            }
        }
    }
}
