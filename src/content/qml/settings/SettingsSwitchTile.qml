import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrin.Theme
import Tavrin.Common

// A settings row with a switch at its end; tapping anywhere on the row flips the switch.
SettingsTile {
    id: tile

    property bool value: false
    readonly property alias switchControl: toggle

    signal switched(bool on)

    onClicked: tile.switched(!tile.value)

    AppSwitch {
        id: toggle
        objectName: tile.objectName + "Switch"
        checked: tile.value
        Accessible.name: tile.headline
        // The row's value decides; a tap on the switch asks for the change like a tap on the row.
        onClicked: {
            checked = Qt.binding(function () { return tile.value })
            tile.switched(!tile.value)
        }
    }
}
