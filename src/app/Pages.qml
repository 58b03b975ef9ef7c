pragma Singleton
import QtQuick
import Tavrin.Common
import Tavrin.AppCore
import Tavrin.Cards
import Tavrin.CardsCore
import Tavrin.Reminders
import Tavrin.Organisation
import Tavrin.Content
import Tavrin.Games

// The view of each screen of the route table. Screens that are not built yet show a titled
// placeholder page.
QtObject {
    id: pages

    property Component login: Component { LoginScreen {} }
    property Component register: Component { RegisterScreen {} }
    property Component menu: Component { MenuScreen {} }
    property Component placeholder: Component { PlaceholderPage {} }
    property Component tags: Component { TagsPage {} }
    property Component brokenLinks: Component {
        BrokenLinksPage { openSavedCopy: function (card) { SavedCopy.open(card) } }
    }
    property Component duplicates: Component { DuplicatesPage {} }
    property Component cardList: Component {
        CardListPage {
            openCardEditor: function (card, onClosed) { Editors.showCardEditor(card, onClosed) }
            openFilterSheet: function (filter, onResult) { Editors.showCardFilterSheet(filter, onResult) }
        }
    }

    property Component search: Component { SearchPage {} }
    property Component trash: Component { TrashPage {} }
    property Component statistics: Component { StatisticsPage {} }
    property Component autoTagRules: Component { AutoTagRulesPage {} }
    property Component settings: Component {
        SettingsScreen {
            openShortcutsHelp: function () { Editors.showShortcutsHelp(shortcutsForHelp.helpEntries, null) }
            openPlaceholderPanel: function (title) { Editors.showPlaceholderPanel(title) }
            refreshPreviews: function () { PreviewRefresh.start() }
        }
    }
    // Only its list of keys is read, for the settings screen's "Горячие клавиши".
    property ShellShortcuts shortcutsForHelp: ShellShortcuts {}
    property Component collection: Component {
        CollectionPage {
            openCardEditor: function (card, onClosed) { Editors.showCardEditor(card, onClosed) }
            openCollectionEditor: function (id, onClosed) { Editors.showCollectionEditDialog(id, onClosed) }
            openShareDialog: function (id, onClosed) { Editors.showShareCollectionDialog(id, onClosed) }
        }
    }
    property Component invite: Component { InvitePage {} }
    property Component publicCollection: Component { PublicCollectionPage {} }
    property Component reminders: Component { RemindersPage {} }
    property Component pageFooter: Component { PageFooter {} }
    property Component gamesHub: Component {
        GamesHubScreen {
            footerComponent: pages.pageFooter
            openGame: function (route) { AppRouter.push(route) }
        }
    }
    property Component minesweeper: Component { MinesweeperScreen { footerComponent: pages.pageFooter } }
    property Component snake: Component { SnakeScreen { footerComponent: pages.pageFooter } }
    property Component solitaire: Component { SolitaireScreen { footerComponent: pages.pageFooter } }
    property Component reader: Component { ReaderPage {} }
    property Component card: Component {
        CardPage {
            openCardEditor: function (card, onClosed) { Editors.showCardEditor(card, onClosed) }
            openPlaceholderPanel: function (title) { Editors.showPlaceholderPanel(title) }
            openReminderSheet: function (cardId, onClosed) { ReminderSheets.showReminderSheet(cardId, onClosed) }
            aiPanel: Component { AiPanel {} }
            attachmentsPanel: Component { AttachmentsPanel {} }
            cardFiles: Component { CardFilesBlock {} }
        }
    }

    function componentFor(screen) {
        switch (screen) {
        case "login": return login
        case "register": return register
        case "menu": return menu
        case "cardList": return cardList
        case "search": return search
        case "trash": return trash
        case "statistics": return statistics
        case "autoTagRules": return autoTagRules
        case "settings": return settings
        case "reminders": return reminders
        case "gamesHub": return gamesHub
        case "minesweeper": return minesweeper
        case "snake": return snake
        case "solitaire": return solitaire
        case "tags": return tags
        case "brokenLinks": return brokenLinks
        case "duplicates": return duplicates
        case "reader": return reader
        case "card": return card
        case "collection": return collection
        case "invite": return invite
        case "publicCollection": return publicCollection
        default: return placeholder
        }
    }
}
