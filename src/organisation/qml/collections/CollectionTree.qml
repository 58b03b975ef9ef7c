import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrin.Theme
import Tavrin.Common
import Tavrin.AppCore
import Tavrin.OrganisationCore

// The collection area of the side panel: a progress indicator while the collections load, the
// error with a way to retry, or the tree followed by the collections shared with the user.
Item {
    id: area

    objectName: "collectionTree"

    BusyIndicator {
        objectName: "collectionsLoading"
        anchors.centerIn: parent
        visible: running
        running: CollectionPanel.status === CollectionPanel.Loading
    }

    ColumnLayout {
        objectName: "collectionsError"
        anchors.centerIn: parent
        width: parent.width - 32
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
        TextButton {
            objectName: "retryCollections"
            Layout.alignment: Qt.AlignHCenter
            text: "Повторить"
            onClicked: CollectionPanel.retry()
        }
    }

    Text {
        objectName: "collectionsEmpty"
        anchors.centerIn: parent
        width: parent.width - 32
        visible: CollectionPanel.status === CollectionPanel.Ready && list.count === 0
        horizontalAlignment: Text.AlignHCenter
        text: "Коллекций пока нет"
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Theme.bodyMedium
        color: Theme.onSurfaceVariant
    }

    ListView {
        id: list
        objectName: "collectionList"
        anchors.fill: parent
        visible: CollectionPanel.status === CollectionPanel.Ready
        clip: true
        bottomMargin: 16
        boundsBehavior: Flickable.StopAtBounds
        model: CollectionPanel.treeRows
        ScrollBar.vertical: ScrollBar { }

        delegate: Loader {
            id: rowLoader

            required property string kind
            required property string collectionId
            required property string name
            required property string icon
            required property string color
            required property int depth
            required property bool hasChildren
            required property bool acceptsDrop
            required property bool expanded
            required property bool selected

            width: ListView.view.width
            sourceComponent: kind === "sharedHeader" ? sharedHeader : nodeRow

            Component {
                id: nodeRow
                CollectionTreeNode {
                    objectName: "collection:" + rowLoader.collectionId
                    collectionId: rowLoader.collectionId
                    name: rowLoader.name
                    iconName: rowLoader.icon
                    tint: rowLoader.color
                    depth: rowLoader.depth
                    hasChildren: rowLoader.hasChildren
                    expanded: rowLoader.expanded
                    isSelected: rowLoader.selected
                    acceptsDrop: rowLoader.acceptsDrop
                    onTapped: {
                        CollectionPanel.select(collectionId)
                        AppRouter.go("/collection/" + encodeURIComponent(collectionId))
                    }
                    onToggled: CollectionPanel.toggleExpanded(collectionId)
                    onCardsDropped: (ids) => CollectionPanel.dropCards(ids, collectionId)
                }
            }
            Component {
                id: sharedHeader
                Column {
                    objectName: "sharedHeader"
                    topPadding: 8
                    spacing: 12
                    Rectangle {
                        x: 16
                        width: rowLoader.width - 32
                        height: 1
                        color: Theme.divider
                    }
                    Text {
                        x: 16
                        bottomPadding: 4
                        text: rowLoader.name
                        textFormat: Text.PlainText
                        font: Theme.labelMedium
                        color: Theme.onSurfaceVariant
                    }
                }
            }
        }
    }
}
