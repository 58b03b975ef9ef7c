import QtQuick
import QtQuick.Controls

// The room of a dialog or sheet for its content. Content taller than the room scrolls (wheel,
// drag, scroll bar) and the field the keyboard moves to is brought into view. Content that
// scrolls a list of its own between a fixed header and fixed buttons says so with
// `property bool scrollsItself: true`: it is given exactly the room, so its buttons stay put.
Flickable {
    id: scroller

    property Item contentView
    readonly property bool scrollsItself: contentView !== null && contentView.scrollsItself === true

    objectName: "popupScroller"
    clip: true
    contentWidth: width
    contentHeight: contentView && !scrollsItself ? Math.max(height, contentView.implicitHeight) : height
    interactive: contentHeight > height
    boundsBehavior: Flickable.StopAtBounds
    flickableDirection: Flickable.VerticalFlick

    ScrollBar.vertical: ScrollBar {
        objectName: "popupScrollBar"
        policy: scroller.interactive ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff
    }

    onContentViewChanged: {
        if (!contentView)
            return
        contentView.parent = scroller.contentItem
        contentView.x = 0
        contentView.y = 0
        contentView.width = Qt.binding(() => scroller.width)
        contentView.height = Qt.binding(() => scroller.contentHeight)
    }

    // Scrolls the least that shows `item` (an item inside the content) with a line above and below
    // it, or its top when it is taller than the room.
    function bringIntoView(item) {
        if (!interactive || !item || !isInside(item))
            return
        // A field's label stands above its input, its supporting or error line below.
        const top = item.mapToItem(scroller.contentItem, 0, 0).y - 32
        const bottom = top + 32 + item.height + 32
        let y = contentY
        if (bottom > y + height)
            y = bottom - height
        if (top < y)
            y = top
        contentY = Math.max(0, Math.min(y, contentHeight - height))
    }

    function isInside(item) {
        for (let p = item; p; p = p.parent) {
            if (p === contentView)
                return true
        }
        return false
    }

    Connections {
        target: scroller.Window.window
        function onActiveFocusItemChanged() {
            scroller.bringIntoView(scroller.Window.window.activeFocusItem)
        }
    }
}
