import QtQuick
import QtQuick.Controls
import Tavrin.CardsCore

// A scrolling masonry grid of `model` with `delegate` (required properties `model` and
// `index`): items at their natural heights, each in the column that ends highest, made only
// while in view. Always scrollable, even when the content is shorter than the view.
Flickable {
    id: view

    property alias model: layout.model
    property alias delegate: layout.delegate
    property alias columns: layout.columns
    property alias columnSpacing: layout.columnSpacing
    property alias rowSpacing: layout.rowSpacing
    property alias cacheBuffer: layout.cacheBuffer
    property real padding: 0
    readonly property alias layout: layout
    readonly property alias count: layout.count
    // False until the items have been placed: before that the scrollable extent means nothing.
    readonly property bool laidOut: layout.count === 0 || layout.contentHeight > 0

    contentWidth: width
    contentHeight: Math.max(layout.contentHeight + 2 * padding, height + 1)
    flickableDirection: Flickable.VerticalFlick
    boundsBehavior: Flickable.DragOverBounds
    clip: true

    ScrollBar.vertical: ScrollBar { }

    MasonryLayout {
        id: layout
        x: view.padding
        y: view.padding
        width: view.width - 2 * view.padding
        viewportY: view.contentY - view.padding
        viewportHeight: view.height
    }
}
