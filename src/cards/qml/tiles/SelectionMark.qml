import QtQuick
import Tavrin.Theme
import Tavrin.Common

// The round mark of a card in selection mode: a filled check when selected, an empty circle
// otherwise.
Icon {
    property bool selected: false
    property color emptyColor: Theme.outline

    objectName: "selectionMark"
    name: selected ? "check_circle" : "radio_button_unchecked"
    color: selected ? Theme.primary : emptyColor
}
