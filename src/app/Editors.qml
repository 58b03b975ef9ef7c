pragma Singleton
import QtQuick
import Tavrin.Theme
import Tavrin.Common
import Tavrin.Cards
import Tavrin.CardsCore
import Tavrin.Content
import Tavrin.Organisation

// Openers of the card editor and of the collection edit dialog.
QtObject {
    // The card editor for `card` (none: a new card): a dialog in windows wider than 600, else a
    // bottom sheet. `card` is a list row (its values are copied from the card list at once, since
    // views reuse their rows) or a card's JSON. `onClosed` runs when the editor closes.
    function showCardEditor(card, onClosed) {
        let properties = {}
        if (typeof card === "string" && card !== "")
            properties = { cardJson: card }
        else if (card && card.cardId)
            properties = { cardId: card.cardId }
        const asSheet = Dialogs.host && !Breakpoints.usesDialog(Dialogs.host.width)
        if (asSheet)
            properties.backdrop = Qt.binding(function () { return Theme.surfaceContainerLow })
        return Dialogs.openAdaptive(cardEditor, properties, function () { if (onClosed) onClosed() })
    }

    // The collection edit dialog for `collection` (its id, or an object with `id`; none: a new
    // collection); `onClosed` gets the id of the collection the dialog saved, or none.
    function showCollectionEditDialog(collection, onClosed) {
        let id = ""
        if (typeof collection === "string")
            id = collection
        else if (collection && collection.id)
            id = collection.id
        return Dialogs.openDialog(collectionEditor, { collectionId: id },
                                  function (result) { if (onClosed) onClosed(result === undefined ? null : result) })
    }

    // The filter and sort sheet for the page's `filter`, always as a bottom sheet; `onResult` gets
    // the filter to apply, or null when the sheet was dismissed.
    function showCardFilterSheet(filter, onResult) {
        if (!Dialogs.host)
            return null
        return Dialogs.host.open(cardFilterSheet, { filter: filter }, function (result) {
            if (onResult)
                onResult(result === undefined ? null : result)
        }, true)
    }

    // "Горячие клавиши"; `onClosed` runs when it closes.
    function showShortcutsHelp(entries, onClosed) {
        return Dialogs.openDialog(shortcutsHelp, { entries: entries }, function () { if (onClosed) onClosed() })
    }

    // The share dialog of a collection; `onClosed` runs once it is closed.
    function showShareCollectionDialog(collectionId, onClosed) {
        return Dialogs.openDialog(shareDialog, { collectionId: collectionId },
                                  function () { if (onClosed) onClosed() })
    }

    // A panel of a feature that is not built yet, as the card page's side panels open.
    function showPlaceholderPanel(title) {
        return Dialogs.openAdaptive(placeholder, { title: title }, null)
    }

    // The progress of the refresh of missing previews (opened by the window when a run starts).
    property Component previewRefreshDialog: Component { PreviewRefreshDialog {} }
    function showPreviewRefreshProgress() {
        return Dialogs.openDialog(previewRefreshDialog, {}, null)
    }

    property Component cardEditor: Component {
        CardEditor { dictationButton: Component { DictationButton {} } }
    }
    property Component collectionEditor: Component {
        CollectionEditDialog {}
    }
    property Component shareDialog: Component {
        ShareCollectionDialog {}
    }

    property Component cardFilterSheet: Component {
        CardFilterSheet {}
    }

    property Component shortcutsHelp: Component {
        ShortcutsHelpDialog {}
    }

    // Stands in until the editors exist.
    property Component placeholder: Component {
        PlaceholderPanel {}
    }
}
