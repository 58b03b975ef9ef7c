import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrin.Theme
import Tavrin.Common
import Tavrin.AppCore
import Tavrin.OrganisationCore

// The collections of the menu screen: progress while they load, the error with a way to retry,
// every collection with its children always shown and its card count, or, without collections of
// the user's own, an offer to create one.
ColumnLayout {
    id: menuList

    // Opens the dialog for a new collection.
    signal createRequested()

    objectName: "collectionMenuList"
    spacing: 0

    BusyIndicator {
        objectName: "collectionsLoading"
        Layout.alignment: Qt.AlignHCenter
        Layout.margins: 24
        visible: running
        running: CollectionPanel.status === CollectionPanel.Loading
    }

    ColumnLayout {
        objectName: "collectionsError"
        Layout.fillWidth: true
        Layout.margins: 24
        visible: CollectionPanel.status === CollectionPanel.Error
        spacing: 8
        Text {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: "Ошибка загрузки коллекций"
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.bodyMedium
            color: Theme.onSurfaceVariant
        }
        TonalButton {
            objectName: "retryCollections"
            Layout.alignment: Qt.AlignHCenter
            text: "Повторить"
            iconName: "refresh"
            onClicked: CollectionPanel.retry()
        }
    }

    ColumnLayout {
        objectName: "collectionsEmpty"
        Layout.fillWidth: true
        Layout.margins: 24
        visible: CollectionPanel.status === CollectionPanel.Ready && !CollectionPanel.hasOwnCollections
        spacing: 12

        Text {
            Layout.alignment: Qt.AlignHCenter
            text: "Коллекций пока нет"
            textFormat: Text.PlainText
            font: Theme.bodyMedium
            color: Theme.onSurfaceVariant
        }
        FilledButton {
            objectName: "createCollection"
            Layout.alignment: Qt.AlignHCenter
            text: "Создать коллекцию"
            iconName: "add"
            onClicked: menuList.createRequested()
        }
    }

    Repeater {
        model: CollectionPanel.status === CollectionPanel.Ready ? CollectionPanel.menuRows : null

        delegate: Loader {
            id: rowLoader

            required property string kind
            required property string collectionId
            required property string name
            required property string icon
            required property string color
            required property int depth
            required property int count

            Layout.fillWidth: true
            sourceComponent: kind === "sharedHeader" ? sharedHeader : tileRow

            Component {
                id: tileRow
                CollectionMenuTile {
                    objectName: "menuCollection:" + rowLoader.collectionId
                    name: rowLoader.name
                    iconName: rowLoader.icon
                    tint: rowLoader.color
                    depth: rowLoader.depth
                    count: rowLoader.count
                    onTapped: {
                        CollectionPanel.select(rowLoader.collectionId)
                        AppRouter.go("/collection/" + encodeURIComponent(rowLoader.collectionId))
                    }
                }
            }
            Component {
                id: sharedHeader
                Text {
                    objectName: "sharedHeader"
                    leftPadding: 16
                    topPadding: 16
                    bottomPadding: 8
                    text: rowLoader.name
                    textFormat: Text.PlainText
                    font: Theme.titleSmall
                    color: Theme.onSurface
                }
            }
        }
    }

    Item {
        visible: CollectionPanel.status === CollectionPanel.Ready && CollectionPanel.hasOwnCollections
        Layout.preferredHeight: 24
    }
}
