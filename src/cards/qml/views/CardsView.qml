import QtQuick
import Tavrin.CardsCore

// Loaded cards in one of the four layouts. It keeps no state: the cards, the layout and the
// selection come in, and every action goes out through a callback. A change of layout (or the
// list turning reorderable) cross-fades in 300 ms.
Item {
    id: view

    // A list model with the card roles (cardId, title, url, domain, ...); never empty (the pages
    // show their own empty views).
    property var model: null
    property int viewMode: CardViewMode.List
    // Callbacks, each a function or null.
    property var favoriteAction: null     // (card id)
    property var deleteAction: null       // (card id)
    property var editAction: null         // (card)
    property var selectedIds: []
    property bool selectionMode: false
    property var toggleSelectAction: null // (card id)
    property var longPressAction: null    // (card id)
    // (old index, new index counted before the row leaves): with it the list layout is
    // reorderable.
    property var reorderAction: null
    // Whether the user may change a card, by id.
    property var canEditCard: function (id) { return true }
    // Room after the last card, so that a floating button over the view's end never covers it.
    property real endMargin: 0
    // Grid and masonry columns follow the window, not this view.
    property real windowWidth: Window.width > 0 ? Window.width : width

    readonly property int columns: CardDisplay.gridColumns(windowWidth)
    readonly property string layoutKey: CardDisplay.layoutKey(viewMode, typeof reorderAction === "function")
    readonly property Item layout: fade.item
    readonly property Flickable flickable: layout ? layout.flickable : null
    readonly property var selectedSet: {
        const set = {}
        for (const id of selectedIds || [])
            set[id] = true
        return set
    }

    // Every change of the scroll position or of the scrollable extent of the shown layout.
    signal scrolled(real offset, real maxExtent)

    objectName: "cardsView"

    function longPressFor(id) {
        return typeof longPressAction === "function" ? function () { view.longPressAction(id) } : null
    }
    function tapSelectFor(id) {
        return function () {
            if (typeof view.toggleSelectAction === "function")
                view.toggleSelectAction(id)
        }
    }

    function reportScroll() {
        const f = flickable
        // A layout that has not placed its items yet looks like a short list: no report before.
        if (!f || f.laidOut === false)
            return
        const offset = f.contentY - f.originY + f.topMargin
        const extent = Math.max(0, f.contentHeight + f.topMargin + f.bottomMargin - f.height)
        scrolled(offset, extent)
    }

    // Reported from the event loop, once per turn: a listener that loads more cards changes the
    // list, which must not happen while the views are being built or laid out.
    Connections {
        target: view.flickable
        // Only the masonry view tells when it has laid out.
        ignoreUnknownSignals: true
        function onContentYChanged() { Qt.callLater(view.reportScroll) }
        function onContentHeightChanged() { Qt.callLater(view.reportScroll) }
        function onHeightChanged() { Qt.callLater(view.reportScroll) }
        function onLaidOutChanged() { Qt.callLater(view.reportScroll) }
    }
    onFlickableChanged: Qt.callLater(reportScroll)

    CrossFade {
        id: fade
        anchors.fill: parent
        key: view.layoutKey
        componentFor: function (key) {
            switch (key) {
            case "list-reorder": return reorderComponent
            case "grid": return gridComponent
            case "masonry": return masonryComponent
            case "headlines": return headlinesComponent
            default: return listComponent
            }
        }
    }

    Component { id: listComponent; CardListLayout { cardsView: view } }
    Component { id: reorderComponent; ReorderableCardList { cardsView: view } }
    Component { id: gridComponent; CardGridLayout { cardsView: view } }
    Component { id: masonryComponent; CardMasonryLayout { cardsView: view } }
    Component { id: headlinesComponent; HeadlineListLayout { cardsView: view } }
}
