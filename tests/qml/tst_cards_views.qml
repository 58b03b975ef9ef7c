import QtQuick
import QtTest
import Tavrin.Theme
import Tavrin.CardsCore
import Tavrin.Cards
import TavrinTest

Item {
    id: root
    width: 1000
    height: 700

    Component {
        id: viewComponent
        CardsView { anchors.fill: parent }
    }
    Component { id: switchComponent; ViewModeSwitch { } }
    Component { id: skeletonComponent; CardListSkeleton { width: 400; height: 700 } }
    Component { id: emptyComponent; EmptyCardsView { width: 400; height: 500 } }
    Component {
        id: pullComponent
        Item {
            property alias view: emptyView
            property alias pull: pullView
            width: 400
            height: 400
            EmptyCardsView { id: emptyView; anchors.fill: parent }
            PullToRefresh { id: pullView; anchors.fill: parent; flickable: emptyView }
        }
    }
    Component {
        id: headlineComponent
        HeadlineRow { width: 600 }
    }

    TestCase {
        name: "CardViews"
        when: windowShown

        property var calls: []

        function init() {
            calls = []
        }

        function makeView(count, props) {
            const properties = props || {}
            properties.model = CardFixtures.manyCards(count)
            const view = createTemporaryObject(viewComponent, root, properties)
            tryVerify(function () { return view.layout !== null })
            return view
        }

        function settle(view) {
            // The cross-fade leaves only the new layout after 300 ms.
            tryVerify(function () { return view.layout.opacity === 1 && fadeCount(view) === 1 }, 2000)
            // Views make their items before the next frame; make them now.
            if (view.layout.layout)
                view.layout.layout.forceLayout()
            else
                view.layout.forceLayout()
        }

        function fadeCount(view) {
            const fade = view.layout.parent
            let n = 0
            for (let i = 0; i < fade.children.length; ++i)
                if (fade.children[i].flickable !== undefined)
                    ++n
            return n
        }

        function test_layoutByMode_data() {
            return [
                { tag: "list", mode: CardViewMode.List, reorder: false, key: "list", name: "cardListLayout" },
                { tag: "list with reorder", mode: CardViewMode.List, reorder: true, key: "list-reorder", name: "reorderableCardList" },
                { tag: "grid", mode: CardViewMode.Grid, reorder: true, key: "grid", name: "cardGridLayout" },
                { tag: "masonry", mode: CardViewMode.Masonry, reorder: false, key: "masonry", name: "cardMasonryLayout" },
                { tag: "headlines", mode: CardViewMode.Headlines, reorder: true, key: "headlines", name: "headlineListLayout" },
            ]
        }
        function test_layoutByMode(data) {
            const view = makeView(20, { viewMode: data.mode, reorderAction: data.reorder ? function () {} : null })
            compare(view.layoutKey, data.key)
            compare(view.layout.objectName, data.name)
            verify(view.flickable)
        }

        function test_crossFade_data() {
            return [
                { tag: "grid to masonry", from: { viewMode: CardViewMode.Grid }, to: { viewMode: CardViewMode.Masonry } },
                { tag: "plain list turns reorderable", from: { viewMode: CardViewMode.List }, to: { reorderAction: function () {} } },
            ]
        }
        function test_crossFade(data) {
            const view = makeView(10, data.from)
            settle(view)
            const before = view.layout
            for (const key in data.to)
                view[key] = data.to[key]
            verify(view.layout !== before)
            // Both show while the new one fades in and the old one fades out.
            compare(fadeCount(view), 2)
            verify(view.layout.opacity < 1)
            settle(view)
        }

        function test_sameKeyDoesNotFade() {
            const view = makeView(10, { viewMode: CardViewMode.Grid, reorderAction: null })
            settle(view)
            const before = view.layout
            view.reorderAction = function () {}
            compare(view.layout, before)
        }

        function test_columnsFollowTheWindow_data() {
            return [
                { tag: "599", width: 599, columns: 2 },
                { tag: "600", width: 600, columns: 3 },
                { tag: "899", width: 899, columns: 3 },
                { tag: "900", width: 900, columns: 4 },
            ]
        }
        function test_columnsFollowTheWindow(data) {
            for (const mode of [CardViewMode.Grid, CardViewMode.Masonry]) {
                const view = makeView(24, { viewMode: mode, windowWidth: data.width })
                settle(view)
                compare(view.columns, data.columns)
                const xs = {}
                for (let i = 0; i < data.columns; ++i) {
                    const item = mode === CardViewMode.Grid ? view.layout.itemAtIndex(i) : view.layout.layout.itemAtIndex(i)
                    verify(item, "item " + i)
                    xs[Math.round(item.x)] = true
                }
                compare(Object.keys(xs).length, data.columns)
            }
        }

        function test_gridCellsKeepTheirShape() {
            const view = makeView(12, { viewMode: CardViewMode.Grid, windowWidth: 1000 })
            settle(view)
            const tile = findChild(view.layout.itemAtIndex(0), "cardTile")
            // 4 columns in 1000: 12 at both sides and between.
            compare(tile.width, (view.width - 5 * 12) / 4)
            fuzzyCompare(tile.width / tile.height, 0.75, 0.001)
            compare(view.layout.itemAtIndex(1).x - view.layout.itemAtIndex(0).x, tile.width + 12)
        }

        function test_masonryMakesOnlyVisibleTiles() {
            const view = makeView(500, { viewMode: CardViewMode.Masonry, windowWidth: 1000 })
            settle(view)
            const layout = view.layout.layout
            compare(layout.count, 500)
            verify(layout.liveCount > 0 && layout.liveCount < 60, "live " + layout.liveCount)
            verify(layout.itemAtIndex(0))
            view.flickable.contentY = layout.contentHeight / 2
            layout.forceLayout()
            verify(!layout.itemAtIndex(0))
            verify(layout.liveCount > 0 && layout.liveCount < 60, "live " + layout.liveCount)
            // Always scrollable, even when short.
            const small = makeView(2, { viewMode: CardViewMode.Masonry })
            settle(small)
            verify(small.flickable.contentHeight > small.flickable.height)
        }

        function test_reorderReportsIndicesBeforeRemoval_data() {
            return [
                { tag: "first one place down", from: 0, rows: 1, expected: [0, 2] },
                { tag: "first after the last of 5", from: 0, rows: 5, expected: [0, 5] },
                { tag: "fourth to the top", from: 3, rows: -3, expected: [3, 0] },
                { tag: "dropped in place", from: 2, rows: 0, expected: null },
            ]
        }
        function test_reorderReportsIndicesBeforeRemoval(data) {
            const view = makeView(5, {
                reorderAction: function (from, to) { calls.push([from, to]) }
            })
            settle(view)
            const list = view.layout
            const row = list.itemAtIndex(data.from)
            const handle = findChild(row, "dragHandle")
            const rowHeight = row.height
            // The pointer moves over the list (the handle moves with the row it drags).
            const start = handle.mapToItem(list, 20, rowHeight / 2)
            mousePress(handle, 20, rowHeight / 2)
            const steps = 10
            for (let i = 1; i <= steps; ++i)
                mouseMove(list, start.x, start.y + data.rows * rowHeight * i / steps)
            verify(list.dragFrom === data.from)
            mouseRelease(list, start.x, start.y + data.rows * rowHeight)
            compare(calls, data.expected ? [data.expected] : [])
            compare(list.dragFrom, -1)
        }

        function test_reorderedModelMovesRows() {
            const model = CardFixtures.manyCards(5)
            const view = createTemporaryObject(viewComponent, root, {
                model: model,
                reorderAction: function (from, to) { calls.push([from, to]); CardFixtures.move(model, from, to) }
            })
            settle(view)
            const list = view.layout
            const handle = findChild(list.itemAtIndex(0), "dragHandle")
            const h = list.itemAtIndex(0).height
            const start = handle.mapToItem(list, 20, h / 2)
            mousePress(handle, 20, h / 2)
            for (let i = 1; i <= 10; ++i)
                mouseMove(list, start.x, start.y + 2 * h * i / 10)
            mouseRelease(list, start.x, start.y + 2 * h)
            compare(calls, [[0, 3]])
            list.forceLayout()
            compare(findChild(list.itemAtIndex(2), "titleText").text, "Карточка 1")
            compare(findChild(list.itemAtIndex(0), "titleText").text, "Карточка 2")
        }

        function test_headlineSelection_data() {
            return [
                { tag: "selected in selection mode", mode: true, selected: true, mark: "check_circle", tint: true },
                { tag: "other in selection mode", mode: true, selected: false, mark: "radio_button_unchecked", tint: false },
                { tag: "outside selection mode", mode: false, selected: true, mark: "", tint: true },
            ]
        }
        function test_headlineSelection(data) {
            const row = createTemporaryObject(headlineComponent, root, {
                card: { cardId: "h", title: "Заголовок", domain: "qt.io", createdAt: new Date() },
                selectionMode: data.mode, selected: data.selected
            })
            const mark = findChild(row, "selectionMark")
            compare(mark.visible, data.mark !== "")
            if (data.mark !== "")
                compare(mark.name, data.mark)
            compare(row.children[0].visible, data.tint)
        }

        function test_headlineLongPressNeedsCallback() {
            let row = createTemporaryObject(headlineComponent, root, { card: { cardId: "h", title: "t" } })
            mousePress(row, 100, 10)
            wait(1000)
            mouseRelease(row, 100, 10)
            row = createTemporaryObject(headlineComponent, root, {
                card: { cardId: "h", title: "t" }, longPressAction: function () { calls.push("long") }
            })
            mousePress(row, 100, 10)
            tryCompare(calls, "length", 1, 2000)
            mouseRelease(row, 100, 10)
        }

        function test_viewsSelectFromTheSelectedIds() {
            const view = makeView(6, {
                viewMode: CardViewMode.Headlines, selectionMode: true, selectedIds: ["card-2"],
                toggleSelectAction: function (id) { calls.push(id) }
            })
            settle(view)
            compare(findChild(view.layout.itemAtIndex(1), "selectionMark").name, "check_circle")
            compare(findChild(view.layout.itemAtIndex(0), "selectionMark").name, "radio_button_unchecked")
            mouseClick(view.layout.itemAtIndex(3))
            compare(calls, ["card-4"])
        }

        function test_shortListStillReportsItsEnd() {
            let reports = []
            const view = makeView(3, { viewMode: CardViewMode.Headlines })
            settle(view)
            view.scrolled.connect(function (offset, extent) { reports.push([offset, extent]) })
            view.reportScroll()
            verify(reports.length > 0)
            compare(reports[reports.length - 1][1], 0)
        }

        function test_viewModeSwitch() {
            const control = createTemporaryObject(switchComponent, root, { mode: CardViewMode.Grid })
            control.chosen.connect(function (mode) { calls.push(mode) })
            for (let i = 0; i < 4; ++i)
                mouseClick(findChild(control, "viewMode" + i))
            compare(calls, [CardViewMode.List, CardViewMode.Grid, CardViewMode.Masonry, CardViewMode.Headlines])
        }

        function pullDown(item, distance) {
            mousePress(item, 200, 40)
            for (let d = 10; d <= distance; d += 10)
                mouseMove(item, 200, 40 + d)
            mouseRelease(item, 200, 40 + distance)
        }

        function test_pullToRefresh() {
            const o = createTemporaryObject(pullComponent, root)
            let refreshed = 0
            o.pull.refresh.connect(function () { refreshed++ })
            pullDown(o.view, 40)
            compare(refreshed, 0)
            tryVerify(function () { return !o.view.moving })
            pullDown(o.view, 260)
            compare(refreshed, 1)
            o.pull.refreshing = true
            verify(findChild(o.pull, "pullIndicator").visible)
            // While a refresh runs, another pull does not start one.
            tryVerify(function () { return !o.view.moving })
            pullDown(o.view, 260)
            compare(refreshed, 1)
        }

        function test_skeletonAndEmptyView() {
            const skeleton = createTemporaryObject(skeletonComponent, root, { rows: 6 })
            compare(skeleton.children[0].children.length - 1, 6)
            compare(skeleton.baseColor, Theme.surfaceContainerHighest)

            const empty = createTemporaryObject(emptyComponent, root)
            verify(empty.contentHeight > empty.height)
            let added = 0
            empty.addClicked.connect(function () { added++ })
            mouseClick(findChild(empty, "emptyAddButton"))
            compare(added, 1)
        }
    }
}
