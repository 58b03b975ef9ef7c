pragma Singleton
import QtQuick
import Tavrin.Common

// The opener of the reminder sheet, for the card page.
QtObject {
    // The reminder sheet of `card` (a card or its id): a dialog in windows wider than 600, else a
    // bottom sheet. `onClosed` gets true when a reminder was set, changed or removed.
    function showReminderSheet(card, onClosed) {
        const id = typeof card === "string" ? card : (card ? card.id : "")
        return Dialogs.openAdaptive(sheetComponent, { cardId: id },
                                    function (result) { if (onClosed) onClosed(result === true) })
    }

    property Component sheetComponent: Component { ReminderSheet {} }
}
