pragma Singleton
import QtQuick
import Tavrin.Common

// Opens the in-app viewer of an attachment above the window's content, as a page of its own.
QtObject {
    readonly property Component pageComponent: Component { FileViewerPage {} }

    // `attachment`: a map of the attachment's row. Returns the page.
    function open(attachment) {
        if (!Dialogs.host)
            return null
        const page = pageComponent.createObject(Dialogs.host, { attachment: attachment })
        page.closed.connect(page.destroy)
        page.open()
        return page
    }
}
