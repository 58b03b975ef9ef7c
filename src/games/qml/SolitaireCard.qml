import QtQuick
import Tavrin.Theme
import Tavrin.GamesCore

// One of the 52 cards on the table, placed by its pile and position. Face-up cards that may be
// dragged start a drag; a double click sends a top card to its foundation; the stock's top card
// draws on a click. Face-down cards in the columns take no input.
PlayingCardItem {
    id: card

    required property int index
    required suit
    required rank
    required faceUp
    required property int area
    required property int pile
    required property int pileIndex
    required property real offset
    required property bool shown
    required property bool draggable
    // The table: card geometry, the drag under way and the state.
    required property Item table

    // The drag ref of this card: the waste is pile -1.
    readonly property int refPile: area === SolitaireCardModel.Waste ? -1 : pile
    readonly property bool inDrag: table.dragging && draggable
                                   && refPile === table.dragPile
                                   && (refPile === -1 || pileIndex >= table.dragIndex)

    x: area === SolitaireCardModel.Stock ? 0
       : area === SolitaireCardModel.Waste ? table.cardWidth + 8
       : area === SolitaireCardModel.Foundation ? table.foundationX(pile)
       : table.columnX(pile)
    y: area === SolitaireCardModel.Tableau ? table.tableauTop + offset * table.cardHeight : 0
    z: area === SolitaireCardModel.Tableau ? pileIndex + 1 : pileIndex
    width: table.cardWidth
    height: table.cardHeight
    visible: shown
    // While a run is dragged, its cards stay in place, faded.
    opacity: inDrag ? 0.35 : 1
    accentColor: Theme.primary

    MouseArea {
        anchors.fill: parent
        enabled: card.draggable || card.area === SolitaireCardModel.Stock
        preventStealing: card.draggable
        onClicked: if (card.area === SolitaireCardModel.Stock) card.table.drawFromStock()
        onDoubleClicked: if (card.draggable) card.table.autoMove(card.refPile, card.pileIndex)
        onPressed: (event) => {
            card.table.focusTable()
            if (card.draggable)
                card.table.pressCard(card.refPile, card.pileIndex, card.mapToItem(card.table, event.x, event.y),
                                     Qt.point(card.x, card.y))
        }
        onPositionChanged: (event) => {
            if (card.draggable)
                card.table.moveDrag(card.mapToItem(card.table, event.x, event.y))
        }
        onReleased: if (card.draggable) card.table.releaseDrag()
        onCanceled: card.table.cancelDrag()
    }
}
