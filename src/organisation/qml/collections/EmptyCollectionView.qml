import QtQuick
import QtQuick.Controls
import Tavrin.Theme
import Tavrin.Common

// A collection without cards: "Нет закладок в <name>" and, for those who may add, a button to add
// a card. It always scrolls a little, so that pull to refresh works on it too.
Flickable {
    id: view

    property string name
    property bool canAdd: false
    readonly property Flickable flickable: view

    signal addClicked()

    objectName: "emptyCollectionView"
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
            name: "folder_open"
            size: 64
            color: Theme.onSurfaceVariant
        }
        Item { width: 1; height: 16 }
        Text {
            objectName: "emptyCollectionText"
            width: parent.width - 48
            anchors.horizontalCenter: parent.horizontalCenter
            horizontalAlignment: Text.AlignHCenter
            text: "Нет закладок в " + view.name
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.titleMedium
            color: Theme.onSurfaceVariant
        }
        Item { width: 1; height: 24; visible: view.canAdd }
        FilledButton {
            objectName: "emptyAddButton"
            visible: view.canAdd
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Добавить карточку"
            iconName: "add"
            onClicked: view.addClicked()
        }
    }
}
