import QtQuick
import Tavrin.Common
import Tavrin.CardsCore

// The picture of a card without a cover: the card's domain colour behind a rounded square with
// the site icon, or the type icon for a note, a card without an icon, or an icon that fails.
Item {
    id: thumbnail

    required property var card
    // The icon or site icon inside, in pixels.
    property int size: 28

    readonly property string domainOrUrl: card.domain ? card.domain : (card.url || "")
    readonly property color tone: CardDisplay.domainColor(domainOrUrl)
    readonly property bool isNote: card.type === "note"
    readonly property string faviconSource: isNote ? "" : CardDisplay.faviconUrl(card.domain, card.faviconUrl)

    objectName: "cardThumbnail"

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(thumbnail.tone.r, thumbnail.tone.g, thumbnail.tone.b, 0.15)
    }
    Rectangle {
        anchors.centerIn: parent
        width: thumbnail.size + 16
        height: thumbnail.size + 16
        radius: 12
        color: Qt.rgba(thumbnail.tone.r, thumbnail.tone.g, thumbnail.tone.b, 0.2)

        FaviconImage {
            objectName: "thumbnailFavicon"
            anchors.centerIn: parent
            size: thumbnail.size
            source: thumbnail.faviconSource
            fallbackIcon: CardDisplay.typeIcon(thumbnail.card.type)
            fallbackColor: thumbnail.tone
        }
    }
}
