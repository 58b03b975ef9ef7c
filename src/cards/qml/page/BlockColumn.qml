import QtQuick
import QtQuick.Layouts

// A column of the card page's blocks, 16 apart; a block whose `shown` is false takes no room.
ColumnLayout {
    id: column

    property var blocks: []

    spacing: 16

    Repeater {
        model: column.blocks
        delegate: Loader {
            required property var modelData
            Layout.fillWidth: true
            // A block says whether it has anything to show through `shown`.
            readonly property bool shown: item !== null && item.shown !== false
            Layout.preferredHeight: shown ? item.implicitHeight : 0
            visible: shown
            sourceComponent: modelData
        }
    }
}
