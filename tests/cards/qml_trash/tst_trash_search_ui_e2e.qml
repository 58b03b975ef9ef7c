import QtQuick
import QtQuick.Controls
import QtTest
import Tavrin.Common
import Tavrin.Data
import Tavrin.AppCore
import Tavrin.CardsCore
import Tavrin.Cards
import TavrinCardsTest

// The trash and search screens against the local backend, every button pressed once: restore
// and delete forever from a row, the selection bar's restore, delete and "Выбрать все", emptying
// the trash, and a search that finds seeded cards.
Item {
    id: root
    width: 1000
    height: 800

    Component {
        id: listPageComponent
        CardListPage { width: root.width; height: root.height }
    }
    Component {
        id: trashPageComponent
        TrashPage { width: root.width; height: root.height }
    }
    Component {
        id: searchPageComponent
        SearchPage { width: root.width; height: root.height }
    }
    DialogHost {}

    TestCase {
        name: "TrashAndSearch"
        when: windowShown

        function dialogChild(name) {
            return findChild(root, name) || findChild(root.Overlay.overlay, name)
        }

        function ids(model) {
            return CardsBackend.column(model, "cardId")
        }

        function confirm(button) {
            tryVerify(function () { return dialogChild("confirmDestructiveDialog") !== null })
            wait(300)
            mouseClick(dialogChild(button))
            tryVerify(function () { return dialogChild("confirmDestructiveDialog") === null })
        }

        // Trashes the first `count` cards of the list; their ids.
        function trashSome(count) {
            const list = createTemporaryObject(listPageComponent, root, { page: { section: "all" } })
            tryVerify(function () { return list.listState.started }, 2000)
            tryCompare(list.listState, "status", CardListPageState.Ready, 15000)
            const chosen = ids(list.listState.cards).slice(0, count)
            CardList.moveCardsToTrash(chosen)
            tryVerify(function () { return chosen.every(function (id) { return CardsBackend.isTrashed(id) }) }, 10000)
            list.destroy()
            return chosen
        }

        // The trash page loads the trash afresh right after it is made.
        function openTrash(expected) {
            const page = createTemporaryObject(trashPageComponent, root)
            tryVerify(function () { return page.trashState.status === Trash.Ready && page.trashState.count === expected }, 15000)
            return page
        }

        function row(page, index) {
            const list = findChild(page, "trashList")
            list.forceLayout()
            return list.itemAtIndex(index)
        }

        function test_1_trashRowsAndSelection() {
            const trashed = trashSome(4)
            const page = openTrash(4)
            verify(findChild(page, "emptyTrashButton").visible)

            // One card back: the message once the backend agreed.
            const first = row(page, 0)
            const firstId = first.card.cardId
            mouseClick(findChild(first, "restoreButton"))
            tryCompare(SnackBars, "text", "Закладка восстановлена", 10000)
            verify(!CardsBackend.isTrashed(firstId))
            compare(page.trashState.count, 3)

            // One card for good, through the one-card confirmation.
            const second = row(page, 0)
            const secondId = second.card.cardId
            mouseClick(findChild(second, "deleteForeverButton"))
            tryVerify(function () { return dialogChild("confirmText") !== null })
            compare(dialogChild("confirmText").text, "Эту закладку невозможно будет восстановить.")
            confirm("confirmButton")
            tryCompare(page.trashState, "count", 2, 10000)

            // A long press starts selection mode with nothing chosen; "Выбрать все" takes both.
            mousePress(row(page, 0), 100, 20)
            tryVerify(function () { return page.trashState.selectionMode }, 3000)
            mouseRelease(row(page, 0), 100, 20)
            compare(findChild(page, "trashSelectionCount").text, "Выбрано: 0")
            mouseClick(findChild(page, "trashSelectAll"))
            compare(page.trashState.selectedIds.length, 2)
            // Deleting them is asked first; "Отмена" keeps them.
            mouseClick(findChild(page, "trashDeleteSelected"))
            tryVerify(function () { return dialogChild("confirmText") !== null })
            compare(dialogChild("confirmText").text, "Выбранные закладки (2) будут удалены безвозвратно.")
            confirm("confirmCancelButton")
            compare(page.trashState.count, 2)
            // A tap in selection mode deselects; the close button ends the mode.
            mouseClick(row(page, 1), 100, 20)
            compare(page.trashState.selectedIds.length, 1)
            mouseClick(findChild(page, "trashCloseSelection"))
            verify(!page.trashState.selectionMode)
            // The selection bar's restore.
            mousePress(row(page, 0), 100, 20)
            tryVerify(function () { return page.trashState.selectionMode }, 3000)
            mouseRelease(row(page, 0), 100, 20)
            mouseClick(row(page, 0), 100, 20)
            const restoredId = page.trashState.selectedIds[0]
            mouseClick(findChild(page, "trashRestoreSelected"))
            verify(!page.trashState.selectionMode)
            tryCompare(page.trashState, "count", 1, 10000)
            verify(!CardsBackend.isTrashed(restoredId))
            // Put back what this test took away, but for the card deleted for good.
            CardTrash.restoreCards(trashed.filter(function (id) { return id !== secondId }))
            tryVerify(function () { return trashed.every(function (id) { return id === secondId || !CardsBackend.isTrashed(id) }) }, 10000)
        }

        function test_2_emptyTrash() {
            trashSome(2)
            const page = openTrash(2)
            mouseClick(findChild(page, "emptyTrashButton"))
            tryVerify(function () { return dialogChild("confirmText") !== null })
            compare(dialogChild("confirmText").text, "Все закладки (2) будут удалены безвозвратно.")
            confirm("confirmButton")
            tryVerify(function () { return findChild(page, "trashEmptyView") !== null }, 10000)
            verify(!findChild(page, "emptyTrashButton").visible)
        }

        function test_3_searchFindsCards() {
            const page = createTemporaryObject(searchPageComponent, root)
            const input = findChild(page, "searchFieldInput")
            input.text = "Карточка 11"
            tryCompare(Search, "status", Search.Ready, 15000)
            verify(Search.resultCount > 0)
            const titles = CardsBackend.column(Search.results, "title")
            compare(titles[0], "Карточка 11")
            const results = findChild(page, "searchResults")
            verify(results.visible)
            // "Картинки": no picture among the results.
            mouseClick(findChild(page, "typeChip_image"))
            verify(findChild(page, "searchNothingFound").visible)
            mouseClick(findChild(page, "typeChip_all"))
            verify(results.visible)
            input.text = ""
        }
    }
}
