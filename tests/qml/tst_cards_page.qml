import QtQuick
import QtTest
import Tavrin.AppCore
import Tavrin.CardsCore
import Tavrin.Cards
import TavrinTest

// The card list page without a backend: every load fails, which shows the error view.
Item {
    id: root
    width: 900
    height: 700

    Component {
        id: pageComponent
        CardListPage { width: root.width; height: root.height }
    }

    TestCase {
        name: "CardListPageOffline"
        when: windowShown

        property var calls: []

        function init() {
            calls = []
            TestSession.signedIn = true
        }
        function cleanup() {
            TestSession.signedIn = false
        }

        function openPage(section) {
            const page = createTemporaryObject(pageComponent, root, {
                page: { section: section },
                openCardEditor: function (card, done) { calls.push(["editor", card]) },
                openFilterSheet: function (filter, done) { calls.push(["filters", filter, done]) }
            })
            tryVerify(function () { return page.listState.started })
            return page
        }

        // A list filtered by a tag says so with a chip above it; the chip's cross drops the tag.
        function test_activeTagShowsAsARemovableChip() {
            const plain = openPage("all")
            verify(!findChild(plain, "activeTagBar").visible)
            const page = createTemporaryObject(pageComponent, root, {
                page: { section: "all", location: "/home?tag=%3Cb%3Epython%3C%2Fb%3E" }
            })
            const chip = findChild(page, "activeTagChip")
            verify(findChild(page, "activeTagBar").visible)
            compare(chip.tag, "<b>python</b>")
            compare(findChild(chip, "tagChipText").textFormat, Text.PlainText)
            AppRouter.go("/home?tag=python")
            const remove = findChild(chip, "tagChipRemove")
            verify(remove.visible)
            mouseClick(remove)
            compare(AppRouter.location, "/home")
        }

        function test_errorViewRetriesTheSection() {
            const page = openPage("favorites")
            tryCompare(page.listState, "status", CardListPageState.Error, 10000)
            const errorView = findChild(page, "cardListErrorView")
            verify(errorView)
            compare(findChild(errorView, "errorDetails").text, page.listState.errorText)
            verify(page.listState.errorText !== "")
            // The main line is the Russian sentence, not the repository's technical text.
            const message = findChild(errorView, "errorMessage").text
            compare(message, page.listState.errorMessage)
            verify(/^[А-ЯЁ]/.test(message), message)
            verify(message !== page.listState.errorText)
            mouseClick(findChild(errorView, "retryButton"))
            // The section loads again: skeleton first, then (still no backend) the error.
            compare(page.listState.status, CardListPageState.Loading)
            verify(findChild(page, "cardListSkeleton"))
            tryCompare(page.listState, "status", CardListPageState.Error, 10000)
            compare(findChild(page, "appBarTitle").text, "Избранное")
        }

        function test_failedRefreshShowsNoSpinnerOverTheSkeleton() {
            const page = openPage("all")
            tryCompare(page.listState, "status", CardListPageState.Error, 10000)
            page.listState.refresh()
            verify(page.listState.refreshing)
            verify(findChild(page, "cardListSkeleton"))
            verify(!findChild(page, "pullIndicator").visible)
            tryCompare(page.listState, "refreshing", false, 10000)
            compare(page.listState.status, CardListPageState.Error)
            verify(findChild(page, "cardListErrorView"))
        }

        function test_narrowTitleKeepsItsPlace_data() {
            return [
                { tag: "360", width: 360, overflowing: true },
                { tag: "900", width: 900, overflowing: false },
            ]
        }
        function test_narrowTitleKeepsItsPlace(data) {
            const page = openPage("unsorted")
            page.width = data.width
            waitForRendering(page)
            const title = findChild(page, "appBarTitle")
            compare(title.text, "Несортированное")
            compare(findChild(page, "appBarOverflow").visible, data.overflowing)
            compare(findChild(page, "refreshButton").visible, !data.overflowing)
            compare(findChild(page, "searchButton").visible, !data.overflowing)
            verify(findChild(page, "filterButton").visible)
            // The whole title is shown.
            verify(title.width >= title.implicitWidth, title.width + " < " + title.implicitWidth)
            if (!data.overflowing)
                return
            mouseClick(findChild(page, "appBarOverflow"))
            const menu = findChild(page, "appBarOverflowMenu")
            tryCompare(menu, "opened", true)
            const grid = menu.itemAt(4)
            compare(grid.text, "Сетка")
            mouseClick(grid)
            compare(HomeViewMode.mode, CardViewMode.Grid)
            HomeViewMode.mode = CardViewMode.List
        }

        function test_addButtonAndShortcuts() {
            const page = openPage("all")
            mouseClick(findChild(page, "addCardButton"))
            compare(calls, [["editor", null]])
            page.forceActiveFocus()
            keyClick(Qt.Key_N, Qt.ControlModifier)
            compare(calls.length, 2)
            mouseClick(findChild(page, "filterButton"))
            compare(calls[2][0], "filters")
            verify(calls[2][1] !== undefined && calls[2][1] !== null)
            keyClick(Qt.Key_K, Qt.ControlModifier)
            compare(AppRouter.location, "/search")
        }

        function test_sectionTitlesAndBadge_data() {
            return [
                { tag: "all", section: "all", title: "Все карточки", badge: false },
                { tag: "notes", section: "notes", title: "Заметки", badge: true },
                { tag: "links", section: "links", title: "Ссылки", badge: false },
                { tag: "unsorted", section: "unsorted", title: "Несортированное", badge: false },
            ]
        }
        function test_sectionTitlesAndBadge(data) {
            const page = openPage(data.section)
            compare(findChild(page, "appBarTitle").text, data.title)
            compare(findChild(page, "filterBadge").visible, data.badge)
        }

        function test_viewModeSwitchWritesTheSharedChoice() {
            const page = openPage("all")
            HomeViewMode.mode = CardViewMode.List
            mouseClick(findChild(findChild(page, "viewModeSwitch"), "viewMode2"))
            compare(HomeViewMode.mode, CardViewMode.Masonry)
            HomeViewMode.mode = CardViewMode.List
        }
    }
}
