import QtQuick
import QtQuick.Controls
import Tavrin.Theme
import Tavrin.Common
import Tavrin.AppCore
import Tavrin.CardsCore

// The row of the list layout and the search results: thumbnail, title, site and age, tag dots
// and the star; under the pointer, edit and delete. Outside selection mode, when the card can be
// edited or deleted, the row also swipes open an action pane and can be dragged (after a short
// hold) onto a collection. A tap opens the card, or in selection mode selects it.
Item {
    id: tile

    // cardId, title, url, domain, description, excerpt, coverImageUrl, faviconUrl, type, tags,
    // isFavorite, createdAt, httpStatus (a list row's roles or a plain object).
    required property var card
    // Callbacks, each a function or null: favourite (card id), delete (card id), edit (card).
    property var favoriteAction: null
    property var deleteAction: null
    property var editAction: null
    property bool selected: false
    property bool selectionMode: false
    property var longPressAction: null
    property var tapSelectAction: null
    property bool canEdit: true
    // The colour behind the row.
    property color backdrop: Theme.background
    // True while the list scrolls: an open action pane closes.
    property bool listMoving: false
    // Space kept free at the end of the row (for a drag handle laid over it).
    property real trailingInset: 0

    readonly property bool hovered: hover.hovered
    readonly property bool isNote: card.type === "note"
    readonly property var actions: CardDisplay.tileActions(canEdit, typeof favoriteAction === "function",
                                                           typeof editAction === "function",
                                                           typeof deleteAction === "function",
                                                           card.isFavorite === true, selectionMode, hovered)
    readonly property bool paneOpen: gesture.swipeOffset < 0
    readonly property bool dragging: gesture.dragArmed
    readonly property color rowColor: selected ? Qt.tint(backdrop, Qt.rgba(Theme.primaryContainer.r,
                                                                          Theme.primaryContainer.g,
                                                                          Theme.primaryContainer.b, 0.3))
                                               : backdrop
    readonly property string faviconSource: CardDisplay.faviconUrl(card.domain, card.faviconUrl)

    property Item dragFeedback: null

    objectName: "compactCardTile"
    implicitWidth: 360
    implicitHeight: 72 + 16

    onListMovingChanged: if (listMoving) closePane()
    onSelectionModeChanged: closePane()
    onActionsChanged: if (!actions.swipe) closePane()

    function closePane() {
        gesture.swipeOffset = 0
    }

    function open() {
        if (selectionMode) {
            if (typeof tapSelectAction === "function")
                tapSelectAction()
        } else {
            AppRouter.push("/bookmark/" + card.cardId)
        }
    }

    function runPaneAction(action, argument) {
        closePane()
        if (typeof action === "function")
            action(argument)
    }

    function feedbackPosition(point) {
        const target = dragFeedback.parent
        const p = gesture.mapToItem(target, point.x, point.y)
        // Whole pixels: the raised box is drawn through a layer, which blurs at fractions.
        return Qt.point(Math.round(p.x - dragFeedback.Drag.hotSpot.x), Math.round(p.y - dragFeedback.Drag.hotSpot.y))
    }

    HoverHandler {
        id: hover
    }

    Item {
        id: pane
        objectName: "swipePane"
        anchors.right: parent.right
        anchors.rightMargin: tile.trailingInset
        width: gesture.swipeExtent
        height: parent.height
        visible: tile.paneOpen

        PaneAction {
            objectName: "swipeEdit"
            x: 0
            width: parent.width / 2
            height: parent.height
            roundLeft: true
            iconName: "edit"
            label: "Редактировать"
            fill: Theme.secondaryContainer
            ink: Theme.onSecondaryContainer
            onTriggered: tile.runPaneAction(tile.editAction, tile.card)
        }
        PaneAction {
            objectName: "swipeDelete"
            x: parent.width / 2
            width: parent.width / 2
            height: parent.height
            roundLeft: false
            iconName: "delete"
            label: "Удалить"
            fill: Theme.errorContainer
            ink: Theme.onErrorContainer
            onTriggered: tile.runPaneAction(tile.deleteAction, tile.card.cardId)
        }
    }

    Item {
        id: content
        x: gesture.swipeOffset
        width: parent.width
        height: parent.height
        opacity: tile.dragging ? 0.3 : 1

        Behavior on x {
            enabled: !gesture.swiping
            NumberAnimation { duration: 180; easing.type: Easing.OutCubic }
        }

        Rectangle {
            anchors.fill: parent
            color: tile.rowColor

            StateLayer {
                objectName: "rowStateLayer"
                hovered: hover.hovered
                pressed: gesture.phase === "press"
            }
        }

        CardRowGesture {
            id: gesture
            objectName: "rowGesture"
            anchors.fill: parent
            canSwipe: tile.actions.swipe
            canDrag: tile.actions.drag
            // Half the row, not counting what lies over its end (a drag handle).
            swipeExtent: (tile.width - tile.trailingInset) / 2

            onTapped: tile.paneOpen ? tile.closePane() : tile.open()
            onLongPressed: {
                if (typeof tile.longPressAction === "function")
                    tile.longPressAction()
            }
            onDragStarted: (position) => {
                const layer = Overlay.overlay ? Overlay.overlay : tile
                tile.dragFeedback = feedbackComponent.createObject(layer, {
                    cardId: tile.card.cardId,
                    title: CardDisplay.compactTitle(tile.card.title, tile.card.description)
                })
                const p = tile.feedbackPosition(position)
                tile.dragFeedback.x = p.x
                tile.dragFeedback.y = p.y
                tile.dragFeedback.Drag.active = true
            }
            onDragMoved: (position) => {
                if (!tile.dragFeedback)
                    return
                const p = tile.feedbackPosition(position)
                tile.dragFeedback.x = p.x
                tile.dragFeedback.y = p.y
            }
            onDragFinished: (dropped) => {
                if (!tile.dragFeedback)
                    return
                if (dropped)
                    tile.dragFeedback.Drag.drop()
                else
                    tile.dragFeedback.Drag.cancel()
                tile.dragFeedback.destroy()
                tile.dragFeedback = null
            }
        }

        SelectionMark {
            id: mark
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            visible: tile.actions.selectionMark
            selected: tile.selected
            size: 22
        }

        Item {
            id: thumb
            x: mark.visible ? mark.x + mark.width + 8 : 16
            anchors.verticalCenter: parent.verticalCenter
            width: 72
            height: 72

            CoverImage {
                anchors.fill: parent
                card: tile.card
                decodeWidth: 200
                thumbnailSize: 28
                iconWhileLoading: false
            }
            RoundedMask {
                anchors.fill: parent
                radius: 10
                backdrop: tile.rowColor
            }
        }

        Item {
            id: texts
            x: thumb.x + thumb.width + 16
            width: trailing.x - x - 16
            height: titleLine.height + 4 + subtitle.height
            anchors.verticalCenter: parent.verticalCenter

            Item {
                id: titleLine
                width: parent.width
                height: titleText.implicitHeight

                Icon {
                    id: brokenIcon
                    objectName: "brokenLinkIcon"

                    readonly property string tip: CardDisplay.brokenLinkText(tile.card.httpStatus)

                    anchors.verticalCenter: parent.verticalCenter
                    visible: tip !== ""
                    width: visible ? 16 : 0
                    name: "link_off"
                    size: 16
                    color: Theme.error

                    HoverHandler { id: brokenHover }
                    ToolTip.visible: brokenHover.hovered
                    ToolTip.text: tip
                    ToolTip.delay: 600
                }
                Text {
                    id: titleText
                    objectName: "titleText"
                    x: brokenIcon.visible ? brokenIcon.width + 4 : 0
                    width: parent.width - x
                    text: CardDisplay.compactTitle(tile.card.title, tile.card.description)
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font: Theme.bodyLarge
                    color: Theme.onSurface
                }
            }

            CompactSubtitle {
                id: subtitle
                y: titleLine.height + 4
                width: parent.width
                card: tile.card
                faviconSource: tile.faviconSource
                backdrop: tile.rowColor
            }
        }

        Item {
            id: trailing
            objectName: "trailing"

            // Laid out by hand rather than by a Row, so that the texts beside know its width at
            // once and the buttons stand in place on the very frame they appear.
            readonly property real starWidth: tile.actions.starButton ? 36 : (tile.actions.plainStar ? 22 : 0)

            x: parent.width - 16 - tile.trailingInset - width
            anchors.verticalCenter: parent.verticalCenter
            width: (tile.actions.editButton ? 36 : 0) + (tile.actions.deleteButton ? 36 : 0) + starWidth
            height: 36

            IconButton {
                objectName: "editButton"
                visible: tile.actions.editButton
                width: 36
                height: 36
                iconName: "edit"
                iconSize: 20
                iconColor: Theme.outline
                tip: "Редактировать"
                onClicked: tile.editAction(tile.card)
            }
            IconButton {
                objectName: "deleteButton"
                x: tile.actions.editButton ? 36 : 0
                visible: tile.actions.deleteButton
                width: 36
                height: 36
                iconName: "delete"
                iconSize: 20
                iconColor: Theme.outline
                tip: "Удалить"
                onClicked: tile.deleteAction(tile.card.cardId)
            }
            IconButton {
                objectName: "favoriteButton"
                x: parent.width - width
                visible: tile.actions.starButton
                width: 36
                height: 36
                iconName: tile.card.isFavorite ? "star" : "star_border"
                iconSize: 22
                iconColor: tile.card.isFavorite ? "#FFC107" : Theme.outline
                tip: tile.card.isFavorite ? "Убрать из избранного" : "В избранное"
                onClicked: tile.favoriteAction(tile.card.cardId)
            }
            Icon {
                objectName: "plainStar"
                x: parent.width - width
                anchors.verticalCenter: parent.verticalCenter
                visible: tile.actions.plainStar
                name: "star"
                size: 22
                color: "#FFC107"
            }
        }
    }

    Component {
        id: feedbackComponent
        CardDragFeedback { }
    }
}
