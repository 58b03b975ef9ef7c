import QtQuick
import QtTest
import QtQuick.Controls
import Tavrin.Theme
import Tavrin.Common
import Tavrin.AppCore
import Tavrin.Data
import Tavrin.CardsCore
import Tavrin.Cards
import Tavrin.App
import TavrinTest

// The search and trash screens, the shell's keys, the filter sheet and the selection bar without
// a backend: every request fails, which shows the error views; the choices and texts are the
// screens' own.
Item {
    id: root
    width: 900
    height: 700

    Component {
        id: rootComponent
        AppRoot { visible: true; minimumWidth: 300 }
    }
    Component {
        id: pageComponent
        CardListPage { width: root.width; height: root.height }
    }
    Component {
        id: sheetComponent
        CardFilterSheet { width: 480 }
    }

    TestCase {
        name: "CardsActions"
        when: windowShown

        function init() {
            TestSession.signedIn = true
            CardSelection.clearCardSelection()
            SnackBars.dismiss()
        }
        function cleanup() {
            TestSession.signedIn = false
            CardSelection.clearCardSelection()
            Search.query = ""
            Search.typeFilter = ""
            Search.clearRecentSearches()
        }

        function openWindow(location) {
            const window = createTemporaryObject(rootComponent, root, { width: 1000, height: 700 })
            tryCompare(window, "width", 1000)
            AppRouter.go(location)
            waitForRendering(window.contentItem)
            window.requestActivate()
            tryCompare(window, "active", true)
            return window
        }

        function overlayChild(window, name) {
            return findChild(window.contentItem, name) || findChild(window.Overlay.overlay, name)
        }

        function test_shellKeys() {
            const window = openWindow("/settings")
            const shell = findChild(window.contentItem, "appShell")
            shell.forceActiveFocus()
            // Ctrl+/ shows the help with its eight rows.
            keyClick(Qt.Key_Slash, Qt.ControlModifier)
            tryVerify(function () { return overlayChild(window, "shortcutsHelpDialog") !== null })
            const help = overlayChild(window, "shortcutsHelpDialog")
            compare(help.entries.length, 8)
            compare(help.entries[7].keys, "Ctrl + Shift + S")
            mouseClick(findChild(help, "shortcutsCloseButton"))
            tryVerify(function () { return overlayChild(window, "shortcutsHelpDialog") === null })
            // Ctrl+Shift+N is not Ctrl+N.
            shell.forceActiveFocus()
            keyClick(Qt.Key_N, Qt.ControlModifier | Qt.ShiftModifier)
            wait(50)
            compare(overlayChild(window, "cardEditor"), null)
            // Esc ends the selection; Ctrl+A with no loaded list leaves selection mode off.
            CardSelection.selectAllCards(["a"])
            keyClick(Qt.Key_Escape)
            verify(!CardSelection.selectionMode)
            CardSelection.startCardSelection()
            keyClick(Qt.Key_A, Qt.ControlModifier)
            verify(!CardSelection.selectionMode)
            // Ctrl+F opens the search, where typing goes to the field, F included.
            keyClick(Qt.Key_F, Qt.ControlModifier)
            compare(AppRouter.location, "/search")
            tryVerify(function () { return findChild(window.contentItem, "searchFieldInput") !== null })
            const field = findChild(window.contentItem, "searchFieldInput")
            tryCompare(field, "activeFocus", true)
            keyClick(Qt.Key_F)
            compare(field.text, "f")
            // Ctrl+A in the field selects its text, not cards.
            keyClick(Qt.Key_A, Qt.ControlModifier)
            compare(field.selectedText, "f")
            // Ctrl+N still opens the editor while typing.
            keyClick(Qt.Key_N, Qt.ControlModifier)
            tryVerify(function () { return overlayChild(window, "cardEditor") !== null })
        }

        function test_searchPage() {
            const window = openWindow("/search")
            tryVerify(function () { return findChild(window.contentItem, "searchPage") !== null })
            const page = findChild(window.contentItem, "searchPage")
            const input = findChild(page, "searchFieldInput")
            // Spaces only: the recent panel (empty, so nothing) and no chips.
            input.text = "   "
            compare(Search.hasQuery, false)
            verify(!findChild(page, "searchTypeChips").visible)
            input.text = "кошка"
            verify(findChild(page, "searchTypeChips").visible)
            verify(findChild(page, "searchBusy").visible)
            // No backend here: the search fails.
            tryVerify(function () { return findChild(page, "searchError").visible }, 10000)
            compare(findChild(page, "searchError").text, "Ошибка поиска")
            // The type chips: tapping the chosen one keeps it chosen.
            const video = findChild(page, "typeChip_video")
            mouseClick(video)
            compare(Search.typeFilter, "video")
            mouseClick(video)
            compare(Search.typeFilter, "video")
            mouseClick(findChild(page, "typeChip_all"))
            compare(Search.typeFilter, "")
            // Enter keeps the query among the recent ones, trimmed.
            input.text = "  собака "
            input.forceActiveFocus()
            keyClick(Qt.Key_Return)
            compare(Search.recentSearches, ["собака"])
            // The clear button empties the field and shows the recent queries.
            mouseClick(findChild(page, "searchFieldTrailing"))
            compare(input.text, "")
            compare(Search.query, "")
            const panel = findChild(page, "recentSearchesPanel")
            tryVerify(function () { return panel.visible })
            const chip = findChild(panel, "recentQuery")
            mouseClick(chip)
            compare(input.text, "собака")
            compare(input.cursorPosition, 6)
            compare(Search.query, "собака")
            input.text = ""
            mouseClick(findChild(panel, "clearRecentButton"))
            compare(Search.recentSearches, [])
            verify(!panel.visible)
        }

        function test_trashPageOffline() {
            CardSelection.selectAllCards(["live-1", "live-2"])
            const window = openWindow("/trash")
            tryVerify(function () { return findChild(window.contentItem, "trashPage") !== null })
            const page = findChild(window.contentItem, "trashPage")
            // Entering the trash ends a selection made elsewhere.
            verify(!CardSelection.selectionMode)
            compare(findChild(page, "appBarTitle").text, "Корзина")
            tryVerify(function () { return findChild(page, "trashErrorView") !== null }, 10000)
            verify(!findChild(page, "emptyTrashButton").visible)
            mouseClick(findChild(page, "trashRetryButton"))
            tryVerify(function () { return findChild(page, "trashErrorView") !== null }, 10000)
        }

        function test_filterSheetRoundTrip() {
            let opened = null
            const page = createTemporaryObject(pageComponent, root, {
                page: { section: "notes" },
                openFilterSheet: function (filter, done) { opened = { filter: filter, done: done } }
            })
            tryVerify(function () { return page.listState.started })
            verify(findChild(page, "filterBadge").visible)
            mouseClick(findChild(page, "filterButton"))
            verify(opened !== null)
            const sheet = createTemporaryObject(sheetComponent, root, { filter: opened.filter })
            // The notes section sets the type.
            verify(findChild(sheet, "typeChip_note").checked)
            verify(findChild(sheet, "sortChip_createdAt").checked)
            verify(findChild(sheet, "direction_desc").selected)
            let result = "unset"
            sheet.finished.connect(function (value) { result = value })
            mouseClick(findChild(sheet, "typeChip_all"))
            mouseClick(findChild(sheet, "sortChip_title"))
            mouseClick(findChild(sheet, "sortChip_title"))
            verify(findChild(sheet, "sortChip_title").checked)
            mouseClick(findChild(sheet, "direction_asc"))
            compare(sheet.sheetState.sortDirection, "asc")
            mouseClick(findChild(sheet, "filterApplyButton"))
            verify(result !== "unset")
            opened.done(result)
            // Every type under the notes title: the badge goes.
            verify(!findChild(page, "filterBadge").visible)
            compare(findChild(page, "appBarTitle").text, "Заметки")
            // Reopened, the sheet shows what was applied; reset then apply restores the default.
            mouseClick(findChild(page, "filterButton"))
            const again = createTemporaryObject(sheetComponent, root, { filter: opened.filter })
            verify(findChild(again, "typeChip_all").checked)
            verify(findChild(again, "sortChip_title").checked)
            verify(findChild(again, "direction_asc").selected)
            mouseClick(findChild(again, "filterResetButton"))
            verify(findChild(again, "sortChip_createdAt").checked)
            verify(findChild(again, "direction_desc").selected)
        }

        function test_filterSheetFitsANarrowWindow() {
            const window = createTemporaryObject(rootComponent, root, { width: 360, height: 700 })
            tryCompare(window, "width", 360)
            AppRouter.go("/home")
            tryVerify(function () { return findChild(window.contentItem, "filterButton") !== null })
            mouseClick(findChild(window.contentItem, "filterButton"))
            tryVerify(function () { return overlayChild(window, "cardFilterSheet") !== null })
            const sheet = overlayChild(window, "cardFilterSheet")
            tryVerify(function () { return sheet.width > 0 })
            verify(sheet.width <= 360, sheet.width)
            const apply = findChild(sheet, "filterApplyButton")
            verify(apply.mapToItem(null, apply.width, 0).x <= 360)
            const older = findChild(sheet, "direction_asc")
            // The segments go under their label rather than past the edge.
            tryVerify(function () { return older.mapToItem(null, older.width, 0).x <= 360 })
            keyClick(Qt.Key_Escape)
        }

        function test_selectionBar() {
            const window = openWindow("/home")
            tryVerify(function () { return findChild(window.contentItem, "cardListPage") !== null })
            const page = findChild(window.contentItem, "cardListPage")
            const bar = findChild(page, "selectionActionBar")
            // The offline page holds no cards, so the page's rights rule would skip these ids
            // (that rule has its own tests); here every id may be changed.
            bar.canEditCard = function (id) { return true }
            verify(!bar.visible)
            CardSelection.selectAllCards(["a", "b"])
            tryVerify(function () { return bar.visible })
            compare(findChild(bar, "selectionCount").text, "Выбрано: 2")
            verify(!findChild(page, "addCardButton").visible)

            // Tags: a text of only commas does nothing and keeps the selection.
            mouseClick(findChild(bar, "tagSelected"))
            tryVerify(function () { return overlayChild(window, "addTagsDialog") !== null })
            let dialog = overlayChild(window, "addTagsDialog")
            const tags = findChild(dialog, "tagsFieldInput")
            tryCompare(tags, "activeFocus", true)
            tags.text = " , ,"
            mouseClick(findChild(dialog, "tagsAddButton"))
            tryVerify(function () { return overlayChild(window, "addTagsDialog") === null })
            verify(CardSelection.selectionMode)
            mouseClick(findChild(bar, "tagSelected"))
            tryVerify(function () { return overlayChild(window, "addTagsDialog") !== null })
            dialog = overlayChild(window, "addTagsDialog")
            findChild(dialog, "tagsFieldInput").text = "qt, qml ,, c++"
            mouseClick(findChild(dialog, "tagsAddButton"))
            // No backend answers here: the write fails, so no confirmation claims it was done.
            wait(300)
            verify(SnackBars.text !== "Добавлено 3 тегов")
            verify(!CardSelection.selectionMode)
            verify(findChild(page, "addCardButton").visible)

            // Move: with no collections loaded only "Без коллекции" is offered.
            CardSelection.selectAllCards(["a"])
            tryVerify(function () { return bar.visible })
            mouseClick(findChild(bar, "moveSelected"))
            tryVerify(function () { return overlayChild(window, "moveToCollectionDialog") !== null })
            const move = overlayChild(window, "moveToCollectionDialog")
            compare(move.targets.length, 1)
            compare(move.targets[0].name, "Без коллекции")
            tryVerify(function () { return findChild(move, "moveTarget0") !== null })
            // Once the dialog has finished opening.
            wait(400)
            mouseClick(findChild(move, "moveTarget0"))
            wait(300)
            verify(SnackBars.text !== "Карточки перемещены")
            verify(!CardSelection.selectionMode)

            CardSelection.selectAllCards(["a", "b", "c"])
            tryVerify(function () { return bar.visible })
            mouseClick(findChild(bar, "favoriteSelected"))
            wait(300)
            verify(SnackBars.text !== "Добавлено в избранное")
            verify(!CardSelection.selectionMode)

            CardSelection.selectAllCards(["a"])
            tryVerify(function () { return bar.visible })
            mouseClick(findChild(bar, "trashSelected"))
            wait(300)
            verify(SnackBars.text !== "1 закладок перемещено в корзину")
            verify(!CardSelection.selectionMode)

            // The floating snack bar lies over the bottom of the page.
            SnackBars.dismiss()
            wait(400)
            CardSelection.selectAllCards(["a"])
            tryVerify(function () { return bar.visible })
            mouseClick(findChild(bar, "closeSelection"))
            verify(!CardSelection.selectionMode)
        }

        // At 360 px the card list's search, refresh and layouts stay reachable behind the
        // overflow button after a switch of tabs (the list page is made anew each time).
        function test_overflowAfterATabSwitch() {
            const window = createTemporaryObject(rootComponent, root, { width: 360, height: 700 })
            tryCompare(window, "width", 360)
            AppRouter.go("/home")
            for (const tab of ["tab0", "tab1", "tab2", "tab1"]) {
                mouseClick(findChild(window.contentItem, tab))
                waitForRendering(window.contentItem)
            }
            compare(AppRouter.path, "/home")
            tryVerify(function () {
                const page = findChild(window.contentItem, "cardListPage")
                return page !== null && page.visible
            })
            const page = findChild(window.contentItem, "cardListPage")
            tryVerify(function () { return findChild(page, "appBarOverflow").visible }, 2000,
                      "the overflow button is shown")
            verify(!findChild(page, "searchButton").visible)
            verify(findChild(page, "filterButton").visible)
            const title = findChild(page, "appBarTitle")
            verify(title.width >= title.implicitWidth, title.width + " < " + title.implicitWidth)
            mouseClick(findChild(page, "appBarOverflow"))
            tryCompare(findChild(page, "appBarOverflowMenu"), "opened", true)
        }

        function test_snackBarStaysAboveTheSelectionBar_data() {
            return [{ tag: "narrow", width: 360 }, { tag: "wide", width: 900 }]
        }
        function test_snackBarStaysAboveTheSelectionBar(data) {
            const window = createTemporaryObject(rootComponent, root, { width: data.width, height: 700 })
            tryCompare(window, "width", data.width)
            AppRouter.go("/home")
            tryVerify(function () { return findChild(window.contentItem, "cardListPage") !== null })
            const page = findChild(window.contentItem, "cardListPage")
            const bar = findChild(page, "selectionActionBar")
            const host = findChild(window.contentItem, "snackBarHost")
            const snack = host.bar
            function snackBottom() { return snack.mapToItem(host, 0, snack.height).y }
            function barTop() { return bar.mapToItem(host, 0, 0).y }

            CardSelection.selectAllCards(["a"])
            tryVerify(function () { return bar.visible && bar.height > 0 })
            SnackBars.show("Выбор не изменился", 60000)
            tryVerify(function () { return snack.visible && snack.opacity === 1 })
            tryVerify(function () { return snackBottom() <= barTop() }, 2000, "the snack bar covers the selection bar")
            // The bar's actions stay within reach below the snack bar.
            const trash = findChild(bar, "trashSelected")
            verify(trash.mapToItem(host, 0, 0).y >= snackBottom())

            // Without the bar the snack bar goes back above the navigation bar in a narrow window,
            // to the window's bottom in a wide one (the host fills the window).
            CardSelection.clearCardSelection()
            tryVerify(function () { return !bar.visible })
            const navigation = findChild(window.contentItem, "bottomNavigation")
            const bottomEdge = navigation.visible ? navigation.mapToItem(host, 0, 0).y : window.height
            compare(navigation.visible, data.width <= 800)
            tryVerify(function () { return Math.abs(snackBottom() - (bottomEdge - 16)) < 1 }, 2000,
                      "the snack bar stays lifted")
            SnackBars.dismiss()
        }
    }
}
