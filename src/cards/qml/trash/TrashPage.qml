import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrin.Theme
import Tavrin.Common
import Tavrin.CardsCore

// "/trash": the trashed cards, most recently trashed first, to restore or delete for good one by
// one or as a selection, or all at once with "Очистить". Every visit loads the trash again.
Page {
    id: root

    property var page: ({})
    readonly property alias trashState: pageState

    objectName: "trashPage"
    background: Rectangle { color: Theme.background }

    TrashPageState { id: pageState }

    function confirm(title, text, confirmText, onYes) {
        Dialogs.openDialog(confirmDialog, { title: title, text: text, confirmText: confirmText },
                           function (result) { if (result === true) onYes() })
    }
    function confirmDeleteForever(ids) {
        // Asked even for an empty selection: confirming it deletes nothing.
        confirm("Удалить навсегда?", pageState.deleteForeverText(ids.length), "Удалить",
                function () { pageState.deleteForever(ids) })
    }
    function confirmEmptyTrash() {
        const count = pageState.status === Trash.Ready ? pageState.count : 0
        confirm("Очистить корзину?", pageState.emptyTrashText(count), "Очистить",
                function () { pageState.emptyTrash() })
    }

    Component {
        id: confirmDialog
        ConfirmDestructiveDialog {}
    }

    header: pageState.selectionMode ? selectionBar : appBar

    AppBar {
        id: appBar
        visible: !pageState.selectionMode
        title: "Корзина"

        TextButton {
            objectName: "emptyTrashButton"
            visible: pageState.canEmpty
            text: "Очистить"
            iconName: "delete_forever"
            onClicked: root.confirmEmptyTrash()
        }
    }

    // In selection mode a selection bar takes the title's place: close, count and its actions.
    ToolBar {
        id: selectionBar
        objectName: "trashSelectionBar"
        visible: pageState.selectionMode
        implicitHeight: 64
        background: Rectangle { color: Theme.surfaceContainer }

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 8
            anchors.rightMargin: 8
            spacing: 4

            IconButton {
                objectName: "trashCloseSelection"
                iconName: "close"
                tip: "Отменить выбор"
                onClicked: pageState.clearSelection()
            }
            Text {
                objectName: "trashSelectionCount"
                Layout.fillWidth: true
                text: "Выбрано: " + pageState.selectedIds.length
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font: Theme.titleMedium
                color: Theme.onSurface
            }
            IconButton {
                objectName: "trashRestoreSelected"
                iconName: "restore"
                tip: "Восстановить"
                onClicked: pageState.restoreSelected()
            }
            IconButton {
                objectName: "trashDeleteSelected"
                iconName: "delete_forever"
                tip: "Удалить навсегда"
                onClicked: root.confirmDeleteForever(pageState.selectedTrashIds())
            }
            IconButton {
                objectName: "trashSelectAll"
                iconName: "select_all"
                tip: "Выбрать все"
                onClicked: pageState.selectAll()
            }
        }
    }

    Loader {
        anchors.fill: parent
        sourceComponent: {
            switch (pageState.status) {
            case Trash.Loading: return skeleton
            case Trash.Error: return errorView
            default: return pageState.count === 0 ? emptyView : listView
            }
        }
    }

    Component {
        id: skeleton
        CardListSkeleton { rows: 6 }
    }
    Component {
        id: errorView
        Item {
            objectName: "trashErrorView"
            Column {
                anchors.centerIn: parent
                spacing: 16
                Icon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    name: "error_outline"
                    size: 48
                    color: Theme.error
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "Не удалось загрузить корзину"
                    textFormat: Text.PlainText
                    font: Theme.titleMedium
                    color: Theme.onSurface
                }
                TonalButton {
                    objectName: "trashRetryButton"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "Повторить"
                    onClicked: pageState.load()
                }
            }
        }
    }
    Component {
        id: emptyView
        Item {
            objectName: "trashEmptyView"
            Column {
                anchors.centerIn: parent
                spacing: 16
                Icon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    name: "delete_outline"
                    size: 64
                    color: Theme.onSurfaceVariant
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "Корзина пуста"
                    textFormat: Text.PlainText
                    font: Theme.titleMedium
                    color: Theme.onSurfaceVariant
                }
            }
        }
    }
    Component {
        id: listView
        ListView {
            id: list
            objectName: "trashList"
            model: pageState.cards
            clip: true
            topMargin: 16
            bottomMargin: 16
            leftMargin: 16
            rightMargin: 16
            boundsBehavior: Flickable.DragOverBounds
            ScrollBar.vertical: ScrollBar { }

            readonly property var selectedSet: {
                const set = {}
                for (const id of pageState.selectedIds)
                    set[id] = true
                return set
            }

            delegate: TrashListItem {
                required property var model
                width: ListView.view.width - 32
                card: model
                selected: list.selectedSet[model.cardId] === true
                selectionMode: pageState.selectionMode
                onTapped: pageState.tap(model.cardId)
                onLongPressed: pageState.longPress()
                onRestoreClicked: pageState.restoreOne(model.cardId)
                onDeleteClicked: root.confirmDeleteForever([model.cardId])
            }
        }
    }
}
