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
        Button {
            objectName: "emptyAddButton"
            anchors.horizontalCenter: parent.horizontalCenter
            highlighted: true
            Material.accent: Theme.primary
            Material.foreground: Theme.onPrimary
            leftPadding: 16
            rightPadding: 24
            contentItem: Row {
                spacing: 8
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "add"
                    size: 18
                    color: Theme.onPrimary
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Добавить карточку"
                    textFormat: Text.PlainText
                    font: Theme.labelLarge
                    color: Theme.onPrimary
                }
            }
            onClicked: view.addClicked()
        }
    }
}
