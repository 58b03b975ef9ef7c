import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrin.Theme
import Tavrin.Common

// One row of a settings card: a leading icon, a title with an optional subtitle, and at the end a
// chevron (a screen of its own), an outside-link mark, or nothing. `compact` rows are lower.
ListRow {
    id: tile

    property bool chevron: false
    property bool outsideLink: false
    property bool compact: false
    // Draws a divider above the row, indented past the leading icon.
    property bool divided: false

    Layout.fillWidth: true
    // The hover and press layer keeps inside the card's rounded corners.
    radius: Theme.cardRadius
    // A subtitle wraps in a narrow window rather than losing its end; the row grows with it.
    supportingLineLimit: 4
    implicitHeight: Math.max(compact ? (supportingText !== "" ? 60 : 48) : (supportingText !== "" ? 72 : 56),
                             implicitContentHeight + topPadding + bottomPadding)
    topPadding: compact ? 4 : 8
    bottomPadding: compact ? 4 : 8

    Icon {
        visible: tile.chevron || tile.outsideLink
        name: tile.outsideLink ? "open_in_new" : "chevron_right"
        size: tile.outsideLink ? 20 : 24
        color: Theme.onSurfaceVariant
    }

    Rectangle {
        parent: tile
        visible: tile.divided
        x: 56
        width: tile.width - 56
        height: 1
        color: Theme.divider
    }
}
