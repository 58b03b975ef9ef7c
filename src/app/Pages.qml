pragma Singleton
import QtQuick
import Tavrin.Common
import Tavrin.Cards
import Tavrin.Reminders
import Tavrin.Organisation
import Tavrin.Content

// The view of each screen of the route table. Screens that are not built yet show a titled
// placeholder page.
QtObject {
    property Component login: Component { LoginScreen {} }
    property Component register: Component { RegisterScreen {} }
    property Component menu: Component { MenuScreen {} }
    property Component placeholder: Component { PlaceholderPage {} }
    property Component tags: Component { TagsPage {} }
    property Component cardList: Component {
        CardListPage {
            openCardEditor: function (card, onClosed) { Editors.showCardEditor(card, onClosed) }
            openFilterSheet: function (active, onResult) {
                Dialogs.openAdaptive(Editors.placeholder, { title: "Фильтры и сортировка" },
                                     function () { if (onResult) onResult(null) })
            }
        }
    }

    property Component reminders: Component { RemindersPage {} }
    property Component reader: Component { ReaderPage {} }
    property Component card: Component {
        CardPage {
            openCardEditor: function (card, onClosed) { Editors.showCardEditor(card, onClosed) }
            openPlaceholderPanel: function (title) { Editors.showPlaceholderPanel(title) }
            openReminderSheet: function (cardId, onClosed) { ReminderSheets.showReminderSheet(cardId, onClosed) }
            attachmentsPanel: Component { AttachmentsPanel {} }
        }
    }

    function componentFor(screen) {
        switch (screen) {
        case "login": return login
        case "register": return register
        case "menu": return menu
        case "cardList": return cardList
        case "reminders": return reminders
        case "tags": return tags
        case "reader": return reader
        case "card": return card
        default: return placeholder
        }
    }
}
