import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tavrin.Theme
import Tavrin.Common

// An empty card section: a note and a button to add a card. It always scrolls a little, so that
// pull to refresh works on it too.
Flickable {
    id: view

    readonly property Flickable flickable: view

    signal addClicked()

    objectName: "emptyCardsView"
    contentWidth: width
    contentHeight: height + 1
    boundsBehavior: Flickable.DragOverBounds
    flickableDirection: Flickable.VerticalFlick
    clip: true

    Column {
        width: view.width
        y: (view.height - height) / 2
        spacing: 0

        Icon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "bookmark_border"
            size: 64
            color: Theme.onSurfaceVariant
        }
        Item { width: 1; height: 16 }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Карточек пока нет"
            textFormat: Text.PlainText
            font: Theme.titleMedium
            color: Theme.onSurfaceVariant
        }
        Item { width: 1; height: 24 }
        FilledButton {
            objectName: "emptyAddButton"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Добавить карточку"
            iconName: "add"
            onClicked: view.addClicked()
        }
    }
}
