import QtQuick
import QtQuick.Controls
import Tavrin.Common

// The place where dialogs and bottom sheets of the window are made; one per window.
Item {
    id: host

    anchors.fill: parent

    Component { id: sheetComponent; BottomSheet {} }
    Component { id: dialogComponent; AdaptiveDialog {} }

    Component.onCompleted: Dialogs.host = host
    Component.onDestruction: if (Dialogs.host === host) Dialogs.host = null

    // The content's initialFocusItem, else the first item of the content that takes the keyboard,
    // else the content itself: Esc only reaches the popup when the focus is inside it.
    function focusInto(content) {
        // A form may name the field the user starts with.
        if (content.initialFocusItem) {
            content.initialFocusItem.forceActiveFocus(Qt.PopupFocusReason)
            return
        }
        const first = content.nextItemInFocusChain(true)
        if (first && first !== content && isInside(first, content))
            first.forceActiveFocus(Qt.PopupFocusReason)
        else
            content.forceActiveFocus(Qt.PopupFocusReason)
    }

    function isInside(item, ancestor) {
        for (let p = item; p; p = p.parent) {
            if (p === ancestor)
                return true
        }
        return false
    }

    // Creates the content and its container; the container is destroyed once it has closed.
    // The keyboard focus moves into the content when it opens and back where it was after.
    function open(component, properties, onClosed, asSheet) {
        const previousFocus = host.Window.activeFocusItem
        const container = (asSheet ? sheetComponent : dialogComponent).createObject(host)
        const content = component.createObject(host, properties)
        if (!content) {
            container.destroy()
            return null
        }
        container.contentView = content
        // Content that must end on its own terms (a download in progress) says so.
        if (content.dismissable === false && container.closePolicy !== undefined)
            container.closePolicy = Popup.NoAutoClose
        if (content.finished) {
            content.finished.connect(function (value) {
                container.result = value
                container.close()
            })
        }
        // `opened` is also a property of a popup: its change signal is the one to follow.
        container.openedChanged.connect(function () {
            if (container.opened)
                host.focusInto(content)
        })
        container.closed.connect(function () {
            // The item may have gone meanwhile (its page was left).
            if (previousFocus && typeof previousFocus.forceActiveFocus === "function")
                previousFocus.forceActiveFocus(Qt.PopupFocusReason)
            if (onClosed)
                onClosed(container.result)
            // The content belongs to the host, not to the container: it goes with it. While the
            // window itself goes away both may be gone already.
            if (content && typeof content.destroy === "function")
                content.destroy()
            if (container && typeof container.destroy === "function")
                container.destroy()
        })
        container.open()
        return container
    }
}
