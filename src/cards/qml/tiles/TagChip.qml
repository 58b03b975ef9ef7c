import QtQuick
import Tavrin.Theme
import Tavrin.Common
import Tavrin.CardsCore

// A tag in its own colour, which comes from the tag's text and so stays the same everywhere.
// Compact: a small label for the tiles; full: a chip with an optional remove button.
Rectangle {
    id: chip

    required property string tag
    // function () or null: shows the remove button (full form only).
    property var removeAction: null
    property bool compact: false
    // Longer tags are cut with an ellipsis.
    property real maximumWidth: Infinity

    readonly property color textColor: CardDisplay.tagText(tag, Theme.dark)
    readonly property bool removable: !compact && typeof removeAction === "function"
    readonly property real padding: compact ? 8 : 4 + 8

    // Sizes come from the texts alone (no positioner), so that they are known at once.
    implicitWidth: Math.min(2 * padding + Math.ceil(labelMetrics.advanceWidth) + (removable ? 2 + 16 : 0), maximumWidth)
    implicitHeight: compact ? label.implicitHeight + 4 : 28
    radius: compact ? 6 : Theme.chipRadius
    color: CardDisplay.tagBackground(tag)

    Text {
        id: label
        objectName: "tagChipText"
        x: chip.padding
        anchors.verticalCenter: parent.verticalCenter
        width: chip.width - 2 * chip.padding - (chip.removable ? 2 + 16 : 0)
        text: chip.tag
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font.pixelSize: chip.compact ? 11 : 13
        font.weight: Font.Medium
        color: chip.textColor

        // The natural width from metrics: an elided text's own implicit width follows its width.
        TextMetrics {
            id: labelMetrics
            font: label.font
            text: label.text
        }
    }
    Icon {
        objectName: "tagChipRemove"
        anchors.right: parent.right
        anchors.rightMargin: chip.padding
        anchors.verticalCenter: parent.verticalCenter
        visible: chip.removable
        name: "close"
        size: 16
        color: chip.textColor

        TapHandler {
            onTapped: chip.removeAction()
        }
    }
}
