import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrin.Theme
import Tavrin.Common
import Tavrin.AppCore
import Tavrin.CardsCore

// The screen of the five card sections ("/home", "/favorites", "/links", "/notes",
// "/unsorted"): the shared card list through the chosen layout, with search, filters, the layout
// switch, pull to refresh (and a refresh button for the mouse), paging near the end, deleting
// with undo and the add button.
Page {
    id: root

    // The router's page: section ("all", "favorites", ...) and title.
    property var page: ({})
    // Openers the application gives: the card editor (card or null, onClosed) and the filter sheet
    // (the page's filter, onResult with the filter to apply or null). Without them the buttons do
    // nothing.
    property var openCardEditor: null
    property var openFilterSheet: null

    readonly property alias listState: pageState
    // The tag the list is filtered by (a tag tapped on the tags page or a card), or "".
    readonly property string activeTag: CardDisplay.tagOfLocation(root.page && root.page.location ? root.page.location : "")
    readonly property string shownView: {
        if (pageState.status === CardListPageState.Loading)
            return "skeleton"
        if (pageState.status === CardListPageState.Error)
            return "error"
        return pageState.count === 0 ? "empty" : "cards"
    }

    objectName: "cardListPage"
    focus: true
    background: Rectangle { color: Theme.background }

    function addCard() {
        if (typeof openCardEditor === "function")
            openCardEditor(null, null)
    }
    function editCard(card) {
        if (typeof openCardEditor === "function")
            openCardEditor(card, null)
    }
    function showFilters() {
        if (typeof openFilterSheet === "function")
            openFilterSheet(pageState.currentFilter(), function (filter) {
                if (filter)
                    pageState.applyFilter(filter)
            })
    }

    CardListPageState {
        id: pageState
        section: root.page && root.page.section ? root.page.section : "all"
        location: root.page && root.page.location ? root.page.location : ""
    }

    Shortcut {
        sequence: "Ctrl+K"
        enabled: root.visible
        onActivated: AppRouter.go("/search")
    }
    Shortcut {
        sequence: "Ctrl+N"
        enabled: root.visible
        onActivated: root.addCard()
    }
    Shortcut {
        sequences: [StandardKey.Refresh, "Ctrl+R"]
        enabled: root.visible
        onActivated: pageState.refresh()
    }

    header: AppBar {
        id: appBar
        title: pageState.title
        scrolled: content.item && content.item.flickable ? !content.item.flickable.atYBeginning : false

        // On a narrow window search (also a tab of the bottom bar there), refresh and the layouts
        // go into the overflow menu.
        menuItems: [
            MenuItem {
                objectName: "menuSearch"
                text: "Поиск"
                onTriggered: AppRouter.go("/search")
            },
            MenuItem {
                objectName: "menuRefresh"
                text: "Обновить"
                enabled: !pageState.refreshing
                onTriggered: pageState.refresh()
            },
            MenuSeparator {},
            MenuItem {
                text: "Список"
                checkable: true
                checked: HomeViewMode.mode === CardViewMode.List
                onTriggered: HomeViewMode.mode = CardViewMode.List
            },
            MenuItem {
                text: "Сетка"
                checkable: true
                checked: HomeViewMode.mode === CardViewMode.Grid
                onTriggered: HomeViewMode.mode = CardViewMode.Grid
            },
            MenuItem {
                text: "Плитка"
                checkable: true
                checked: HomeViewMode.mode === CardViewMode.Masonry
                onTriggered: HomeViewMode.mode = CardViewMode.Masonry
            },
            MenuItem {
                text: "Заголовки"
                checkable: true
                checked: HomeViewMode.mode === CardViewMode.Headlines
                onTriggered: HomeViewMode.mode = CardViewMode.Headlines
            }
        ]

        IconButton {
            objectName: "searchButton"
            visible: !appBar.overflowing
            iconName: "search"
            tip: "Поиск (Ctrl+K)"
            onClicked: AppRouter.go("/search")
        }
        IconButton {
            objectName: "refreshButton"
            visible: !appBar.overflowing
            iconName: "refresh"
            tip: "Обновить (F5)"
            enabled: !pageState.refreshing
            onClicked: pageState.refresh()
        }
        IconButton {
            objectName: "filterButton"
            iconName: "filter_list"
            tip: "Фильтры и сортировка"
            onClicked: root.showFilters()

            Rectangle {
                objectName: "filterBadge"
                visible: pageState.hasActiveFilter
                width: 8
                height: 8
                radius: 4
                x: parent.width / 2 + 6
                y: parent.height / 2 - 10
                color: Theme.error
            }
        }
        ViewModeSwitch {
            visible: !appBar.overflowing
            Layout.leftMargin: 4
            mode: HomeViewMode.mode
            onChosen: (mode) => HomeViewMode.mode = mode
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // The active tag as a chip above the list; its cross shows the whole section again.
        Item {
            objectName: "activeTagBar"
            visible: root.activeTag !== ""
            Layout.fillWidth: true
            implicitHeight: visible ? activeTagChip.implicitHeight + 16 : 0
            TagChip {
                id: activeTagChip
                objectName: "activeTagChip"
                x: 16
                y: 8
                tag: root.activeTag
                maximumWidth: parent.width - 32
                removeAction: function () { AppRouter.go(root.page.location.split("?")[0]) }
            }
        }

        Item {
            id: listArea
            objectName: "listArea"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true

            Loader {
                id: content
                anchors.fill: parent
                sourceComponent: {
                    switch (root.shownView) {
                    case "skeleton": return skeletonView
                    case "error": return errorView
                    case "empty": return emptyView
                    default: return cardsView
                    }
                }
            }

            PullToRefresh {
                anchors.fill: parent
                flickable: content.item && content.item.flickable ? content.item.flickable : null
                // The skeleton already tells that the list reloads: no spinner over it.
                refreshing: pageState.refreshing && root.shownView !== "skeleton"
                onRefresh: pageState.refresh()
            }
        }

        PageFooter {
            Layout.fillWidth: true
        }

        SelectionActionBar {
            Layout.fillWidth: true
            Layout.preferredHeight: implicitHeight
            canEditCard: function (id) { return pageState.mayActOn(id) }
        }
    }

    // How far the add button reaches into the list area, plus a gap: the views end with this
    // much room, so the last card's star, handle and time stay reachable.
    readonly property real addButtonRoom: addButton.visible
                                          ? Math.max(0, listArea.y + listArea.height - addButton.y + 8) : 0

    FloatingAddButton {
        id: addButton
        objectName: "addCardButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        visible: !pageState.selectionMode
        tip: "Добавить карточку (Ctrl+N)"
        onClicked: root.addCard()
    }

    Component {
        id: skeletonView
        CardListSkeleton { rows: 8 }
    }
    Component {
        id: errorView
        CardListErrorView {
            errorMessage: pageState.errorMessage
            errorText: pageState.errorText
            onRetryClicked: pageState.retry()
        }
    }
    Component {
        id: emptyView
        EmptyCardsView {
            onAddClicked: root.addCard()
        }
    }
    Component {
        id: cardsView
        CardsView {
            model: pageState.cards
            viewMode: HomeViewMode.mode
            selectedIds: pageState.selectedIds
            selectionMode: pageState.selectionMode
            favoriteAction: function (id) { pageState.toggleFavorite(id) }
            editAction: function (card) { root.editCard(card) }
            deleteAction: function (id) { CardTrash.deleteCardWithUndo(id) }
            toggleSelectAction: function (id) { pageState.toggleSelection(id) }
            longPressAction: function (id) { pageState.longPress(id) }
            reorderAction: pageState.reorderAllowed ? function (from, to) { pageState.reorder(from, to) } : null
            // A new function whenever the rights may have changed, so the tiles ask again.
            canEditCard: {
                pageState.rightsRevision
                return function (id) { return pageState.canEditCard(id) }
            }
            endMargin: root.addButtonRoom
            onScrolled: (offset, maxExtent) => pageState.loadMoreNear(offset, maxExtent)
        }
    }
}
