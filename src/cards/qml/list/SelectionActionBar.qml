import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrin.Theme
import Tavrin.Common
import Tavrin.Data
import Tavrin.CardsCore

// The bar at the bottom of a card list in selection mode: how many cards are chosen, a way out,
// and the actions on all of them: move, favourite, tags, trash. Cards the user may not change
// are left out of every action. It takes no room outside selection mode.
Rectangle {
    id: bar

    // Whether the user may change a card (a function of its id); without it, every card.
    property var canEditCard: null

    readonly property bool active: CardSelection.selectionMode
    readonly property int count: CardSelection.count

    objectName: "selectionActionBar"
    implicitHeight: active ? 56 : 0
    visible: active
    color: Theme.surfaceContainerHigh

    // Snack bars float above the bar while it is shown rather than covering its actions.
    onVisibleChanged: SnackBars.setBottomBarShown(bar, visible)
    Component.onCompleted: SnackBars.setBottomBarShown(bar, visible)
    Component.onDestruction: SnackBars.setBottomBarShown(bar, false)

    // The selected ids at this moment, split into those the user may change and the rest.
    function editable() {
        return BulkActions.partition(CardSelection.selectedIds, bar.canEditCard)
    }

    function moveSelectedToCollection() {
        const chosen = editable()
        Dialogs.openDialog(moveDialog, { targets: BulkActions.moveTargets() }, function (result) {
            if (typeof result === "string")
                BulkActions.moveCards(chosen.editable, chosen.skipped, result, bar)
        })
    }
    function favoriteSelected() {
        const chosen = editable()
        BulkActions.favoriteCards(chosen.editable, chosen.skipped)
    }
    function addTagsToSelected() {
        const chosen = editable()
        Dialogs.openDialog(tagsDialog, {}, function (result) {
            if (typeof result === "string")
                BulkActions.addTags(chosen.editable, chosen.skipped, result, bar)
        })
    }
    function trashSelectedCards() {
        const chosen = editable()
        BulkActions.trashCards(chosen.editable, chosen.skipped)
    }

    Component {
        id: moveDialog
        MoveToCollectionDialog {}
    }
    Component {
        id: tagsDialog
        AddTagsDialog {}
    }

    Rectangle {
        width: parent.width
        height: 1
        color: Theme.outlineVariant
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        anchors.topMargin: 4
        anchors.bottomMargin: 4
        spacing: 0

        IconButton {
            objectName: "closeSelection"
            iconName: "close"
            tip: "Отменить выбор"
            onClicked: CardSelection.clearCardSelection()
        }
        Text {
            objectName: "selectionCount"
            Layout.fillWidth: true
            Layout.leftMargin: 8
            text: "Выбрано: " + bar.count
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font: Theme.titleSmall
            color: Theme.onSurface
        }
        IconButton {
            objectName: "moveSelected"
            iconName: "drive_file_move"
            tip: "Переместить"
            onClicked: bar.moveSelectedToCollection()
        }
        IconButton {
            objectName: "favoriteSelected"
            iconName: "star_outline"
            tip: "В избранное"
            onClicked: bar.favoriteSelected()
        }
        IconButton {
            objectName: "tagSelected"
            iconName: "label_outline"
            tip: "Добавить теги"
            onClicked: bar.addTagsToSelected()
        }
        IconButton {
            objectName: "trashSelected"
            iconName: "delete"
            iconColor: Theme.error
            tip: "В корзину"
            onClicked: bar.trashSelectedCards()
        }
    }
}
