import QtQuick
import QtTest
import Tavrin.Common
import Tavrin.CardsCore
import Tavrin.Cards
import TavrinCardsTest

Item {
    id: root
    width: 1000
    height: 800

    Component {
        id: pageComponent
        CardListPage { width: root.width; height: root.height }
    }
    Component {
        // Taller than 50 headlines: no scroll can ever happen.
        id: tallPageComponent
        CardListPage { width: root.width; height: 4000 }
    }

    Component {
        // Short enough for the twelve notes to scroll in every layout.
        id: shortPageComponent
        CardListPage { width: 700; height: 420 }
    }

    TestCase {
        name: "CardListPage"
        when: windowShown

        function init() {
            HomeViewMode.mode = CardViewMode.List
        }

        function openPage(section, component) {
            const page = createTemporaryObject(component || pageComponent, root, { page: { section: section } })
            tryVerify(function () { return page.listState.started }, 2000)
            tryCompare(page.listState, "status", CardListPageState.Ready, 15000)
            return page
        }

        function cardsView(page) {
            const view = findChild(page, "cardsView")
            verify(view, "the page shows its cards")
            tryVerify(function () { return view.layout && view.layout.opacity === 1 }, 2000)
            if (view.layout.layout)
                view.layout.layout.forceLayout()
            else
                view.layout.forceLayout()
            return view
        }

        function ids(page) {
            return CardsBackend.column(page.listState.cards, "cardId")
        }

        function scrollToEnd(view) {
            const f = view.flickable
            if (f.positionViewAtEnd)
                f.positionViewAtEnd()
            else
                f.contentY = f.originY + f.contentHeight - f.height
        }

        function test_pagesThroughAllCards_data() {
            return [
                { tag: "list", mode: CardViewMode.List },
                { tag: "masonry", mode: CardViewMode.Masonry },
            ]
        }
        function test_pagesThroughAllCards(data) {
            HomeViewMode.mode = data.mode
            const page = openPage("all")
            compare(page.listState.count, 50)
            verify(page.listState.hasMore)
            const view = cardsView(page)
            for (let turn = 0; turn < 5 && page.listState.hasMore; ++turn) {
                const before = page.listState.count
                scrollToEnd(view)
                tryVerify(function () { return page.listState.count > before }, 15000)
                tryCompare(page.listState, "loadingMore", false, 15000)
            }
            compare(page.listState.count, CardsBackend.seeded)
            verify(!page.listState.hasMore)
            // Each card once, newest first.
            const titles = CardsBackend.column(page.listState.cards, "title")
            compare(titles[0], "Карточка 0")
            compare(titles[CardsBackend.seeded - 2], "Карточка " + (CardsBackend.seeded - 2))
            compare(new Set(ids(page)).size, CardsBackend.seeded)
        }

        function test_shortPageKeepsPaging() {
            HomeViewMode.mode = CardViewMode.Headlines
            const page = openPage("all", tallPageComponent)
            tryCompare(page.listState, "count", CardsBackend.seeded, 20000)
            verify(!page.listState.hasMore)
        }

        function test_sections_data() {
            return [
                { tag: "notes", section: "notes", title: "Заметки", role: "type", check: function (v) { return v === "note" }, badge: true },
                { tag: "links", section: "links", title: "Ссылки", role: "type", check: function (v) { return v !== "note" }, badge: false },
                { tag: "favorites", section: "favorites", title: "Избранное", role: "isFavorite", check: function (v) { return v === true }, badge: false },
                { tag: "unsorted", section: "unsorted", title: "Несортированное", role: "collectionId", check: function (v) { return !v }, badge: false },
                { tag: "all", section: "all", title: "Все карточки", role: "cardId", check: function (v) { return v !== "" }, badge: false },
            ]
        }
        function test_sections(data) {
            const page = openPage(data.section)
            compare(findChild(page, "appBarTitle").text, data.title)
            compare(findChild(page, "filterBadge").visible, data.badge)
            const values = CardsBackend.column(page.listState.cards, data.role)
            verify(values.length > 0)
            for (const v of values)
                verify(data.check(v), data.section + ": " + v)
        }

        function test_fourLayoutsShareTheChoice() {
            const page = openPage("all")
            const view = cardsView(page)
            const control = findChild(page, "viewModeSwitch")
            const expected = ["list-reorder", "grid", "masonry", "headlines"]
            for (let i = 3; i >= 0; --i) {
                mouseClick(findChild(control, "viewMode" + i))
                compare(view.layoutKey, expected[i])
                tryVerify(function () { return view.layout.opacity === 1 }, 2000)
            }
            mouseClick(findChild(control, "viewMode2"))
            // Another section shows the same layout.
            const other = openPage("favorites")
            compare(cardsView(other).layoutKey, "masonry")
        }

        function test_addButtonNeverCoversTheLastCard_data() {
            return [
                { tag: "list", mode: CardViewMode.List },
                { tag: "grid", mode: CardViewMode.Grid },
                { tag: "masonry", mode: CardViewMode.Masonry },
                { tag: "headlines", mode: CardViewMode.Headlines },
            ]
        }
        function test_addButtonNeverCoversTheLastCard(data) {
            HomeViewMode.mode = data.mode
            const page = openPage("notes", shortPageComponent)
            const view = cardsView(page)
            const f = view.flickable
            f.contentY = f.originY + f.contentHeight + f.bottomMargin - f.height
            waitForRendering(page)
            // The lowest card now shown, in page coordinates.
            let lowest = -1
            const holder = f.contentItem
            const stack = [holder]
            while (stack.length > 0) {
                const item = stack.pop()
                for (let i = 0; i < item.children.length; ++i) {
                    const child = item.children[i]
                    if (child.objectName === "cardTile" || child.objectName === "compactCardTile"
                            || child.objectName === "headlineRow") {
                        if (child.visible)
                            lowest = Math.max(lowest, child.mapToItem(page, 0, child.height).y)
                    } else {
                        stack.push(child)
                    }
                }
            }
            verify(lowest > 0, "cards are shown")
            const button = findChild(page, "addCardButton")
            verify(button.visible)
            verify(lowest <= button.mapToItem(page, 0, 0).y, lowest + " > " + button.mapToItem(page, 0, 0).y)
        }

        function test_deleteWithUndo() {
            const page = openPage("all")
            const view = cardsView(page)
            const id = ids(page)[1]
            const row = view.layout.itemAtIndex(1)
            mouseMove(row, row.width / 2, row.height / 2)
            const remove = findChild(row, "deleteButton")
            tryVerify(function () { return remove.visible })
            mouseClick(remove)
            // No dialog: the card leaves once the backend agreed, and undo is offered.
            tryVerify(function () { return ids(page).indexOf(id) < 0 }, 10000)
            verify(CardsBackend.isTrashed(id))
            compare(SnackBars.text, "Карточка перемещена в корзину")
            compare(SnackBars.actionText, "Отменить")
            SnackBars.triggerAction()
            tryVerify(function () { return page.listState.status === CardListPageState.Ready && ids(page).indexOf(id) === 1 }, 15000)
            verify(!CardsBackend.isTrashed(id))
        }

        function test_undoSnackBarClosesItself() {
            const page = openPage("all")
            const id = ids(page)[2]
            CardTrash.deleteCardWithUndo(id)
            verify(SnackBars.visible)
            // It carries an action, yet goes away by itself.
            tryCompare(SnackBars, "visible", false, 8000)
            verify(CardsBackend.isTrashed(id))
            CardTrash.restoreCards([id])
            tryVerify(function () { return !CardsBackend.isTrashed(id) }, 10000)
            tryVerify(function () { return page.listState.status === CardListPageState.Ready && ids(page).indexOf(id) === 2 }, 15000)
        }

        function test_dragReorder() {
            const page = openPage("all")
            const view = cardsView(page)
            compare(view.layoutKey, "list-reorder")
            const before = ids(page)
            const list = view.layout
            const row = list.itemAtIndex(0)
            const handle = findChild(row, "dragHandle")
            const start = handle.mapToItem(list, handle.width / 2, handle.height / 2)
            mousePress(handle, handle.width / 2, handle.height / 2)
            for (let i = 1; i <= 10; ++i)
                mouseMove(list, start.x, start.y + row.height * i / 10)
            mouseRelease(list, start.x, start.y + row.height)
            // The list changes at once; the backend learns the new order without being waited for.
            const after = ids(page)
            compare(after.slice(0, 3), [before[1], before[0], before[2]])
            tryVerify(function () { return CardsBackend.sortOrderOf(before[0]) === 1 }, 10000)
            compare(CardsBackend.sortOrderOf(before[1]), 0)
        }

        function test_longPressStartsSelection() {
            HomeViewMode.mode = CardViewMode.Headlines
            const page = openPage("all")
            const view = cardsView(page)
            view.layout.forceLayout()
            const row = view.layout.itemAtIndex(0)
            const id = ids(page)[0]
            mousePress(row, 100, 10)
            tryVerify(function () { return page.listState.selectionMode }, 3000)
            mouseRelease(row, 100, 10)
            compare(page.listState.selectedIds, [id])
            verify(!findChild(page, "addCardButton").visible)
            // In selection mode a tap selects. The bar taking its room re-lays the list out; a
            // press on a list still moving only stops it, so the tap waits for the list to rest.
            tryVerify(function () { return findChild(page, "selectionActionBar").visible }, 3000)
            waitForItemPolished(view.layout)
            tryVerify(function () { return !view.flickable.moving }, 3000)
            // On a busy machine the re-layout can still be under way: the row is tapped once it
            // stays in place between two looks.
            let seen = null
            tryVerify(function () {
                const at = view.layout.itemAtIndex(1).mapToItem(null, 0, 0)
                const still = seen !== null && seen.x === at.x && seen.y === at.y
                seen = at
                return still
            }, 3000)
            // A tap that lands while the list still settles only stops it: tap again until the
            // second row is selected (a tap that did land ends the loop, so none is undone).
            tryVerify(function () {
                if (page.listState.selectedIds.length < 2)
                    mouseClick(view.layout.itemAtIndex(1), 100, 10)
                return page.listState.selectedIds.length === 2
            }, 5000)
            const bar = findChild(page, "selectionActionBar")
            verify(bar.visible)
            compare(bar.count, 2)
            compare(findChild(bar, "selectionCount").text, "Выбрано: 2")
            mouseClick(findChild(bar, "closeSelection"))
            verify(!page.listState.selectionMode)
            compare(page.listState.selectedIds, [])
            verify(!bar.visible)
            verify(findChild(page, "addCardButton").visible)
        }
    }
}
