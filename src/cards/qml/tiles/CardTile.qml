import QtQuick
import QtQuick.Controls
import Tavrin.Theme
import Tavrin.Common
import Tavrin.AppCore
import Tavrin.CardsCore

// The tall tile of the grid and masonry layouts: a cover header with the site, the star, the
// broken-link badge and, under the pointer, edit and delete; then the title (or a note's text),
// the summary and the first three tags. A tap opens the card, or in selection mode selects it.
Item {
    id: tile

    // cardId, title, url, domain, description, excerpt, coverImageUrl, faviconUrl, type, tags,
    // isFavorite, createdAt, httpStatus (a list row's roles or a plain object).
    required property var card
    // Callbacks, each a function or null: favourite (card id), edit (card), delete (card id).
    property var favoriteAction: null
    property var editAction: null
    property var deleteAction: null
    property bool selected: false
    property bool selectionMode: false
    property var longPressAction: null
    property var tapSelectAction: null
    // Whether the user may change this card; false hides everything that would.
    property bool canEdit: true
    // The colour around the tile, for its rounded corners.
    property color backdrop: Theme.background

    readonly property bool hovered: hover.hovered
    readonly property bool isNote: card.type === "note"
    readonly property var actions: CardDisplay.tileActions(canEdit, typeof favoriteAction === "function",
                                                           typeof editAction === "function",
                                                           typeof deleteAction === "function",
                                                           card.isFavorite === true, selectionMode, hovered)
    readonly property string summary: CardDisplay.summaryText(card.description, card.excerpt)
    readonly property var shownTags: (card.tags || []).slice(0, 3)
    readonly property real radius: selected ? 12 : Theme.cardRadius

    objectName: "cardTile"
    implicitWidth: 240
    implicitHeight: header.height + body.height

    function open() {
        if (selectionMode) {
            if (typeof tapSelectAction === "function")
                tapSelectAction()
        } else {
            AppRouter.push("/bookmark/" + card.cardId)
        }
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.surfaceContainerLow
    }

    MouseArea {
        objectName: "tileTapArea"
        anchors.fill: parent
        onClicked: tile.open()
        onPressAndHold: {
            if (typeof tile.longPressAction === "function")
                tile.longPressAction()
        }
    }

    HoverHandler {
        id: hover
    }

    Item {
        id: header
        width: parent.width
        height: width / 1.6
        clip: true

        CoverImage {
            anchors.fill: parent
            card: tile.card
            decodeWidth: 600
            thumbnailSize: 36
        }

        SelectionMark {
            x: 8
            y: 8
            visible: tile.actions.selectionMark
            selected: tile.selected
            size: 24
            emptyColor: Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.7)
        }

        Rectangle {
            objectName: "domainChip"
            x: tile.selectionMode ? 36 : 8
            y: 8
            visible: !tile.isNote
            width: 8 + favicon.width + 4 + domainText.width + 8
            height: Math.max(favicon.height, domainText.implicitHeight) + 8
            radius: 20
            color: Qt.rgba(Theme.surface.r, Theme.surface.g, Theme.surface.b, 0.85)

            FaviconImage {
                id: favicon
                x: 8
                anchors.verticalCenter: parent.verticalCenter
                size: 14
                source: CardDisplay.faviconUrl(tile.card.domain, tile.card.faviconUrl)
            }
            Text {
                id: domainText
                objectName: "domainText"
                x: favicon.x + favicon.width + 4
                anchors.verticalCenter: parent.verticalCenter
                // The natural width comes from metrics: an elided text's own implicit width
                // follows its width.
                width: Math.min(Math.ceil(domainMetrics.advanceWidth), 100)
                text: tile.card.domain || ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: 11
                color: Theme.onSurfaceVariant

                TextMetrics {
                    id: domainMetrics
                    font: domainText.font
                    text: domainText.text
                }
            }
        }

        IconButton {
            objectName: "favoriteButton"
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.margins: 4
            visible: tile.actions.starButton
            width: 32
            height: 32
            iconName: tile.card.isFavorite ? "star" : "star_border"
            iconSize: 22
            iconColor: tile.card.isFavorite ? "#FFC107"
                                            : Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.7)
            tip: tile.card.isFavorite ? "Убрать из избранного" : "В избранное"
            background: Rectangle {
                radius: 16
                color: Qt.rgba(Theme.surface.r, Theme.surface.g, Theme.surface.b, 0.7)
            }
            onClicked: tile.favoriteAction(tile.card.cardId)
        }
        Icon {
            objectName: "plainStar"
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.margins: 8
            visible: tile.actions.plainStar
            name: "star"
            size: 20
            color: "#FFC107"
        }

        Rectangle {
            id: brokenBadge
            objectName: "brokenLinkBadge"

            readonly property string tip: CardDisplay.brokenLinkText(tile.card.httpStatus)

            x: 8
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 8
            visible: tip !== ""
            width: 14 + 8
            height: 14 + 8
            radius: 8
            color: Qt.rgba(Theme.errorContainer.r, Theme.errorContainer.g, Theme.errorContainer.b, 0.9)

            Icon {
                anchors.centerIn: parent
                name: "link_off"
                size: 14
                color: Theme.onErrorContainer
            }
            HoverHandler { id: badgeHover }
            ToolTip.visible: badgeHover.hovered
            ToolTip.text: tip
            ToolTip.delay: 600
        }

        Rectangle {
            objectName: "hoverActions"
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 4
            visible: tile.actions.editButton || tile.actions.deleteButton
            // Laid out by hand rather than by a Row, so that the buttons stand in place on the
            // very frame they appear.
            width: (tile.actions.editButton ? 34 : 0) + (tile.actions.deleteButton ? 34 : 0)
            height: 34
            radius: 20
            color: Qt.rgba(Theme.surface.r, Theme.surface.g, Theme.surface.b, 0.85)

            IconButton {
                objectName: "editButton"
                visible: tile.actions.editButton
                width: 34
                height: 34
                iconName: "edit"
                iconSize: 18
                tip: "Редактировать"
                onClicked: tile.editAction(tile.card)
            }
            IconButton {
                objectName: "deleteButton"
                x: tile.actions.editButton ? 34 : 0
                visible: tile.actions.deleteButton
                width: 34
                height: 34
                iconName: "delete"
                iconSize: 18
                tip: "Удалить"
                onClicked: tile.deleteAction(tile.card.cardId)
            }
        }
    }

    Item {
        id: body
        y: header.height
        width: parent.width
        height: tagArea.y + tagArea.height + 12

        Text {
            id: mainText
            objectName: "mainText"
            x: 12
            y: 10
            width: parent.width - 24
            text: tile.isNote ? CardDisplay.noteText(tile.card.description, tile.card.excerpt) : (tile.card.title || "")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: tile.isNote ? 6 : 2
            elide: Text.ElideRight
            font: Theme.titleSmall
            color: Theme.onSurface
        }
        Text {
            id: summaryText
            objectName: "summaryText"
            x: 12
            // Its height is left to the text (setting it would make the elision follow it); the
            // body counts it only while it shows.
            readonly property real shownHeight: visible ? 4 + implicitHeight : 0

            y: mainText.y + mainText.height + 4
            width: parent.width - 24
            visible: !tile.isNote && tile.summary !== ""
            text: tile.summary
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
            font: Theme.bodySmall
            lineHeight: 1.35
            color: Theme.onSurfaceVariant
        }
        TagWrap {
            id: tagArea
            x: 12
            y: mainText.y + mainText.height + summaryText.shownHeight + (tags.length > 0 ? 8 : 0)
            width: parent.width - 24
            tags: tile.shownTags
        }
    }

    RoundedMask {
        anchors.fill: parent
        radius: tile.radius
        backdrop: tile.backdrop
    }
    Rectangle {
        objectName: "tileBorder"
        anchors.fill: parent
        radius: tile.radius
        color: "transparent"
        border.width: tile.selected ? 2 : Theme.cardBorderWidth
        border.color: tile.selected ? Theme.primary : Theme.cardBorder
    }
}
