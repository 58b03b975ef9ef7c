import QtQuick
import Tavrin.Theme

// What the pointer carries while a card is dragged: a raised box with the card's title. It is
// the item of an internal drag whose payload is the card id as text (keys "text/plain" and
// "card"), so that a drop target can read it from `drag.source.cardId` or the text data.
RaisedSurface {
    id: feedback

    property string cardId
    property string title

    objectName: "cardDragFeedback"
    width: 260
    height: label.implicitHeight + 16
    radius: 8
    elevation: 4
    color: Theme.surfaceContainerHigh

    Drag.keys: ["text/plain", "card"]
    Drag.mimeData: ({ "text/plain": feedback.cardId })
    Drag.supportedActions: Qt.MoveAction
    Drag.proposedAction: Qt.MoveAction
    Drag.hotSpot: Qt.point(24, height / 2)

    Text {
        id: label
        x: 12
        width: parent.width - 24
        anchors.verticalCenter: parent.verticalCenter
        text: feedback.title
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        font: Theme.bodyMedium
        color: Theme.onSurface
    }
}
