import QtQuick
import Tavrin.Theme
import Tavrin.Common
import Tavrin.AppCore
import Tavrin.CardsCore

// One line per card: title, site and age. A tap opens the card, or in selection mode selects it.
Item {
    id: row

    required property var card
    property bool selected: false
    property bool selectionMode: false
    property var longPressAction: null
    property var tapSelectAction: null

    objectName: "headlineRow"
    implicitWidth: 360
    implicitHeight: Math.max(titleText.implicitHeight, 20) + 16

    Rectangle {
        anchors.fill: parent
        visible: row.selected
        color: Qt.rgba(Theme.primaryContainer.r, Theme.primaryContainer.g, Theme.primaryContainer.b, 0.3)
    }

    StateLayer {
        objectName: "rowStateLayer"
        hovered: tapArea.containsMouse
        pressed: tapArea.pressed
    }

    MouseArea {
        id: tapArea
        anchors.fill: parent
        hoverEnabled: true
        onClicked: {
            if (row.selectionMode) {
                if (typeof row.tapSelectAction === "function")
                    row.tapSelectAction()
            } else {
                AppRouter.push("/bookmark/" + row.card.cardId)
            }
        }
        onPressAndHold: {
            if (typeof row.longPressAction === "function")
                row.longPressAction()
        }
    }

    SelectionMark {
        id: mark
        x: 16
        anchors.verticalCenter: parent.verticalCenter
        visible: row.selectionMode
        selected: row.selected
        size: 20
    }
    Text {
        id: titleText
        objectName: "titleText"
        x: mark.visible ? mark.x + mark.width + 10 : 16
        width: Math.max(0, domainText.x - (domainText.width > 0 ? 8 : 0) - x)
        anchors.verticalCenter: parent.verticalCenter
        text: CardDisplay.compactTitle(row.card.title, row.card.description)
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        font: Theme.bodyMedium
        color: Theme.onSurface
    }
    Text {
        id: domainText
        objectName: "domainText"
        // The title keeps at least a third of the row.
        // The natural width from metrics: an elided text's own implicit width follows its width.
        width: Math.min(Math.ceil(domainMetrics.advanceWidth), row.width / 3)
        x: ageText.x - 8 - width
        anchors.verticalCenter: parent.verticalCenter
        text: row.card.domain || ""
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        font.pixelSize: 12
        color: Theme.outline

        TextMetrics {
            id: domainMetrics
            font: domainText.font
            text: domainText.text
        }
    }
    Text {
        id: ageText
        objectName: "ageText"
        x: row.width - 16 - width
        anchors.verticalCenter: parent.verticalCenter
        text: CardDisplay.relativeTime(row.card.createdAt)
        textFormat: Text.PlainText
        font.pixelSize: 11
        color: Theme.outline
    }
}
