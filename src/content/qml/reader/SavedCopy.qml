pragma Singleton
import QtQuick
import Tavrin.Common

// Opens the saved copy of a card (the broken-links list does, with the card it holds) above the
// window's content.
QtObject {
    id: savedCopy

    readonly property Component pageComponent: Component { SavedCopyPage {} }

    // `card`: "id", "title", "url", optionally "cached_html" and "full_text". Returns the dialog.
    function open(card) {
        if (!Dialogs.host)
            return null
        const page = pageComponent.createObject(Dialogs.host, { card: card })
        page.closed.connect(page.destroy)
        page.open()
        return page
    }
}
