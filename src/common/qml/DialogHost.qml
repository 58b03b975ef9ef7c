import QtQuick
import Tavrin.Common

// The place where dialogs and bottom sheets of the window are made; one per window.
Item {
    id: host

    anchors.fill: parent

    Component { id: sheetComponent; BottomSheet {} }
    Component { id: dialogComponent; AdaptiveDialog {} }

    Component.onCompleted: Dialogs.host = host
    Component.onDestruction: if (Dialogs.host === host) Dialogs.host = null

    // Creates the content and its container; the container is destroyed once it has closed.
    function open(component, properties, onClosed, asSheet) {
        const container = (asSheet ? sheetComponent : dialogComponent).createObject(host)
        const content = component.createObject(host, properties)
        if (!content) {
            container.destroy()
            return null
        }
        container.contentView = content
        if (content.finished) {
            content.finished.connect(function (value) {
                container.result = value
                container.close()
            })
        }
        container.closed.connect(function () {
            if (onClosed)
                onClosed(container.result)
            container.destroy()
            // The content is the host's child, not the container's: it goes with it, so that
            // nothing of a closed dialog lives on.
            if (content)
                content.destroy()
        })
        container.open()
        return container
    }
}
