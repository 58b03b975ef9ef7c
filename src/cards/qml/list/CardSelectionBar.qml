import QtQuick
import QtQuick.Controls
import Tavrin.Theme
import Tavrin.Common

// The bar at the bottom of the page in selection mode: how many cards are chosen and a way out.
// The bulk actions (move, favourite, tags, trash) join it later; it takes no room outside
// selection mode.
Rectangle {
    id: bar

    property bool active: false
    property int count: 0

    signal closeClicked()

    objectName: "cardSelectionBar"
    implicitHeight: active ? 56 : 0
    visible: active
    color: Theme.surfaceContainer

    Rectangle {
        width: parent.width
        height: 1
        color: Theme.outlineVariant
    }
    IconButton {
        objectName: "closeSelection"
        x: 8
        anchors.verticalCenter: parent.verticalCenter
        iconName: "close"
        tip: "Закрыть"
        onClicked: bar.closeClicked()
    }
    Text {
        x: 64
        anchors.verticalCenter: parent.verticalCenter
        text: "Выбрано: " + bar.count
        textFormat: Text.PlainText
        font: Theme.titleMedium
        color: Theme.onSurface
    }
}
