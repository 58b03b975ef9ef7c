import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrin.Theme
import Tavrin.Common
import Tavrin.AppCore
import Tavrin.CardsCore
import Tavrin.Cards
import Tavrin.OrganisationCore

// "/collection/:id": the cards of one collection in the layout of the card lists, with what the
// user's relation to it allows: the owner shares, edits and deletes it, a member leaves it, and
// whoever may edit adds, changes, selects and reorders its cards.
Page {
    id: root

    // The router's page; its `parameters.id` is the collection.
    property var page: ({})
    // Openers the application gives: the card editor (card or null, onClosed), the collection
    // edit dialog (collection id, onClosed) and the share dialog (collection id, onClosed).
    property var openCardEditor: null
    property var openCollectionEditor: null
    property var openShareDialog: null

    readonly property string collectionId: page && page.parameters && page.parameters.id ? page.parameters.id : ""
    readonly property alias collectionState: collection
    readonly property alias listState: cardList
    readonly property string shownView: {
        if (!cardList.started || cardList.status === CardListPageState.Loading)
            return "skeleton"
        if (cardList.status === CardListPageState.Error)
            return "error"
        return cardList.count === 0 ? "empty" : "cards"
    }

    objectName: "collectionPage"
    focus: true
    background: Rectangle { color: Theme.background }

    function addCard() {
        if (collection.mayEdit && typeof openCardEditor === "function")
            openCardEditor(null, null)
    }
    function editCard(card) {
        if (collection.mayEdit && typeof openCardEditor === "function")
            openCardEditor(card, null)
    }
    function editCollection() {
        if (typeof openCollectionEditor === "function")
            openCollectionEditor(root.collectionId, null)
    }
    function shareCollection() {
        if (typeof openShareDialog === "function")
            openShareDialog(root.collectionId, null)
    }
    function askDelete() {
        Dialogs.openDialog(confirmDialog, {
            title: "Удалить коллекцию",
            question: "Вы уверены? Закладки из этой коллекции станут несортированными.",
            confirmText: "Удалить"
        }, function (yes) {
            // An answer that arrives after the page has gone changes nothing.
            if (yes === true && root && collection) {
                collection.deleteCollection()
                AppRouter.go("/home")
            }
        })
    }
    function askLeave() {
        Dialogs.openDialog(confirmDialog, {
            title: "Покинуть коллекцию",
            question: collection.leaveQuestion,
            confirmText: "Покинуть"
        }, function (yes) {
            if (yes === true && root && collection)
                collection.leave()
        })
    }

    CollectionPageState {
        id: collection
        collectionId: root.collectionId
        onLeft: AppRouter.go("/home")
    }
    CardListPageState {
        id: cardList
        collectionId: root.collectionId
    }

    Component {
        id: confirmDialog
        CollectionConfirmDialog {}
    }

    Shortcut {
        sequence: "Ctrl+N"
        enabled: root.visible && collection.mayEdit
        onActivated: root.addCard()
    }
    Shortcut {
        sequences: [StandardKey.Refresh, "Ctrl+R"]
        enabled: root.visible
        onActivated: cardList.refresh()
    }

    header: AppBar {
        id: appBar
        title: collection.title
        // The collection's own actions stay in the bar; the title gives way to them.
        minimumTitleWidth: 120
        titleDotColor: collection.colorText !== "" ? collection.colorText : Theme.primary
        scrolled: content.item && content.item.flickable ? !content.item.flickable.atYBeginning : false

        // On a narrow window the layouts go into the overflow menu.
        menuItems: [
            MenuItem {
                text: "Список"
                checkable: true
                checked: collection.viewMode === CardViewMode.List
                onTriggered: collection.viewMode = CardViewMode.List
            },
            MenuItem {
                text: "Сетка"
                checkable: true
                checked: collection.viewMode === CardViewMode.Grid
                onTriggered: collection.viewMode = CardViewMode.Grid
            },
            MenuItem {
                text: "Плитка"
                checkable: true
                checked: collection.viewMode === CardViewMode.Masonry
                onTriggered: collection.viewMode = CardViewMode.Masonry
            },
            MenuItem {
                text: "Заголовки"
                checkable: true
                checked: collection.viewMode === CardViewMode.Headlines
                onTriggered: collection.viewMode = CardViewMode.Headlines
            }
        ]

        IconButton {
            objectName: "shareCollectionButton"
            visible: collection.canManage
            iconName: collection.isPublic ? "public" : "share"
            tip: collection.isPublic ? "Публичная ссылка активна" : "Поделиться коллекцией"
            onClicked: root.shareCollection()
        }
        IconButton {
            objectName: "editCollectionButton"
            visible: collection.canManage
            iconName: "edit"
            tip: "Редактировать коллекцию"
            onClicked: root.editCollection()
        }
        IconButton {
            objectName: "deleteCollectionButton"
            visible: collection.canManage
            iconName: "delete_outline"
            tip: "Удалить коллекцию"
            onClicked: root.askDelete()
        }
        IconButton {
            objectName: "leaveCollectionButton"
            visible: collection.canLeave
            enabled: !collection.leaving
            iconName: "logout"
            tip: "Покинуть коллекцию"
            onClicked: root.askLeave()
        }
        ViewModeSwitch {
            objectName: "collectionViewMode"
            visible: !appBar.overflowing
            Layout.leftMargin: 4
            mode: collection.viewMode
            onChosen: (mode) => collection.viewMode = mode
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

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
                refreshing: cardList.refreshing && root.shownView !== "skeleton"
                onRefresh: cardList.refresh()
            }
        }

        SelectionActionBar {
            Layout.fillWidth: true
            Layout.preferredHeight: visible ? implicitHeight : 0
            visible: active && collection.mayEdit
            canEditCard: function (id) { return cardList.canEditCard(id) }
        }
    }

    readonly property real addButtonRoom: addButton.visible
                                          ? Math.max(0, listArea.y + listArea.height - addButton.y + 8) : 0

    FloatingAddButton {
        id: addButton
        objectName: "addCardButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        visible: collection.mayEdit && !cardList.selectionMode
        tip: "Добавить карточку (Ctrl+N)"
        onClicked: root.addCard()
    }

    Component {
        id: skeletonView
        CardListSkeleton { rows: 6 }
    }
    Component {
        id: errorView
        Item {
            readonly property Flickable flickable: null
            ColumnLayout {
                objectName: "collectionCardsError"
                anchors.centerIn: parent
                width: Math.min(parent.width - 48, 420)
                spacing: 0
                Icon {
                    Layout.alignment: Qt.AlignHCenter
                    name: "error_outline"
                    size: 48
                    color: Theme.error
                }
                Text {
                    Layout.fillWidth: true
                    Layout.topMargin: 16
                    horizontalAlignment: Text.AlignHCenter
                    text: "Не удалось загрузить закладки"
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: Theme.titleMedium
                    color: Theme.onSurface
                }
                Text {
                    Layout.fillWidth: true
                    Layout.topMargin: 4
                    horizontalAlignment: Text.AlignHCenter
                    visible: text !== ""
                    text: cardList.errorText
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 3
                    elide: Text.ElideRight
                    font: Theme.bodySmall
                    color: Theme.onSurfaceVariant
                }
                TonalButton {
                    objectName: "retryCards"
                    Layout.alignment: Qt.AlignHCenter
                    Layout.topMargin: 8
                    text: "Повторить"
                    onClicked: cardList.retry()
                }
            }
        }
    }
    Component {
        id: emptyView
        EmptyCollectionView {
            name: collection.emptyName
            canAdd: collection.mayEdit
            onAddClicked: root.addCard()
        }
    }
    Component {
        id: cardsView
        CardsView {
            model: cardList.cards
            viewMode: collection.viewMode
            selectedIds: cardList.selectedIds
            selectionMode: cardList.selectionMode
            favoriteAction: collection.mayEdit ? function (id) { cardList.toggleFavorite(id) } : null
            editAction: collection.mayEdit ? function (card) { root.editCard(card) } : null
            deleteAction: collection.mayEdit ? function (id) { CardTrash.deleteCardWithUndo(id) } : null
            toggleSelectAction: function (id) { cardList.toggleSelection(id) }
            longPressAction: collection.mayEdit ? function (id) { cardList.longPress(id) } : null
            reorderAction: collection.mayEdit && cardList.reorderAllowed
                           ? function (from, to) { cardList.reorder(from, to) } : null
            canEditCard: {
                cardList.rightsRevision
                collection.mayEdit
                return function (id) { return collection.mayEdit && cardList.canEditCard(id) }
            }
            endMargin: root.addButtonRoom
            onScrolled: (offset, maxExtent) => cardList.loadMoreNear(offset, maxExtent)
        }
    }
}
