import QtQuick
import Tavrin.Theme
import Tavrin.Common
import Tavrin.CardsCore

// The second line of a list row: the site (icon and domain, or the address) and a separating dot
// for a card that is not a note, then the age of the card and a coloured dot per tag (first three).
Item {
    id: line

    required property var card
    property string faviconSource
    // The colour behind the line, for the icon's rounded corners.
    property color backdrop: Theme.background

    readonly property bool isNote: card.type === "note"
    readonly property var dots: (card.tags || []).slice(0, 3)

    implicitHeight: Math.max(ageText.implicitHeight, 14)

    FaviconImage {
        id: favicon
        objectName: "subtitleFavicon"
        anchors.verticalCenter: parent.verticalCenter
        visible: !line.isNote && line.faviconSource !== ""
        width: visible ? 14 : 0
        size: 14
        source: line.faviconSource
        fallbackColor: Theme.outline

        RoundedMask {
            anchors.fill: parent
            radius: 3
            backdrop: line.backdrop
            visible: !favicon.failed
        }
    }
    Text {
        id: siteText
        objectName: "siteText"
        x: favicon.visible ? favicon.width + 6 : 0
        anchors.verticalCenter: parent.verticalCenter
        visible: !line.isNote
        // The site gives way first when the line is short, but keeps its first characters (at
        // most 72 pixels of it); the age and the tag dots give way after it.
        readonly property real naturalWidth: Math.ceil(siteMetrics.advanceWidth)
        width: visible ? Math.max(Math.min(naturalWidth, 72),
                                  Math.min(naturalWidth, line.width - x - separator.width - ageMetrics.advanceWidth
                                                         - tagDots.width - 8)) : 0
        text: line.card.domain ? line.card.domain : (line.card.url || "")
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        font.pixelSize: 12
        color: Theme.outline

        // Natural widths from metrics: an elided text's own implicit width follows its width.
        TextMetrics {
            id: siteMetrics
            font: siteText.font
            text: siteText.text
        }
    }
    Item {
        id: separator
        x: siteText.x + siteText.width
        height: parent.height
        visible: !line.isNote
        width: visible ? dot.implicitWidth + 12 : 0

        Text {
            id: dot
            anchors.centerIn: parent
            text: "·"
            textFormat: Text.PlainText
            font.pixelSize: 12
            color: Theme.outline
        }
    }
    Text {
        id: ageText
        objectName: "ageText"
        x: separator.visible ? separator.x + separator.width : 0
        anchors.verticalCenter: parent.verticalCenter
        width: Math.max(0, Math.min(Math.ceil(ageMetrics.advanceWidth), line.width - x))
        text: CardDisplay.relativeTime(line.card.createdAt)
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        font.pixelSize: 12
        color: Theme.outline

        TextMetrics {
            id: ageMetrics
            font: ageText.font
            text: ageText.text
        }
    }
    Row {
        id: tagDots
        objectName: "tagDots"
        x: ageText.x + Math.ceil(ageMetrics.advanceWidth) + (line.dots.length > 0 ? 8 : 0)
        anchors.verticalCenter: parent.verticalCenter
        width: line.dots.length * 12
        // Only whole: dots cut by the row's end would read as other colours.
        visible: x + width <= line.width
        spacing: 4

        Repeater {
            model: line.dots
            Rectangle {
                required property string modelData
                width: 8
                height: 8
                radius: 4
                color: CardDisplay.tagColor(modelData)
            }
        }
    }
}
