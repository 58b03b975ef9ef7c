pragma Singleton
import QtQuick
import Tavrin.Common

// Openers of the card editor and of the collection edit dialog.
QtObject {
    // The card editor for `card` (none: a new card): a dialog in windows wider than 600, else a
    // bottom sheet. `onClosed` runs when the editor closes.
    function showCardEditor(card, onClosed) {
        return Dialogs.openAdaptive(placeholder, { title: card ? "Редактирование карточки" : "Новая карточка" },
                                    function () { if (onClosed) onClosed() })
    }

    // The collection edit dialog for `collection` (none: a new collection); `onClosed` gets the
    // collection the dialog returns, or none.
    function showCollectionEditDialog(collection, onClosed) {
        return Dialogs.openDialog(placeholder, { title: collection ? "Редактирование коллекции" : "Новая коллекция" },
                                  function (result) { if (onClosed) onClosed(result === undefined ? null : result) })
    }

    // Stands in until the editors exist.
    property Component placeholder: Component {
        PlaceholderPanel {}
    }
}
