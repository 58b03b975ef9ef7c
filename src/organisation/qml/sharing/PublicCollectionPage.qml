import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrin.Theme
import Tavrin.Common
import Tavrin.OrganisationCore

// "/public/:slug": a published collection and its cards, read-only, for anyone.
Page {
    id: root

    // The router's page; its `parameters.slug` is the collection's public slug.
    property var page: ({})
    readonly property alias publicState: publicPage

    objectName: "publicCollectionPage"
    background: Rectangle { color: Theme.background }

    PublicCollectionPageState {
        id: publicPage
        slug: root.page && root.page.parameters && root.page.parameters.slug ? root.page.parameters.slug : ""
    }

    BusyIndicator {
        objectName: "publicLoading"
        anchors.centerIn: parent
        visible: publicPage.status === PublicCollectionPageState.Loading
        running: visible
    }

    ColumnLayout {
        objectName: "publicMessage"
        visible: publicPage.status === PublicCollectionPageState.Failed
                 || publicPage.status === PublicCollectionPageState.NotFound
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 480)
        spacing: 0
        Icon {
            Layout.alignment: Qt.AlignHCenter
            name: publicPage.status === PublicCollectionPageState.Failed ? "cloud_off" : "lock"
            size: 64
            color: Theme.onSurfaceVariant
        }
        Text {
            objectName: "publicMessageTitle"
            Layout.fillWidth: true
            Layout.topMargin: 16
            horizontalAlignment: Text.AlignHCenter
            text: publicPage.status === PublicCollectionPageState.Failed ? "Не удалось загрузить коллекцию"
                                                                         : "Коллекция недоступна"
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.titleLarge
            color: Theme.onSurface
        }
        Text {
            Layout.fillWidth: true
            Layout.topMargin: 8
            horizontalAlignment: Text.AlignHCenter
            text: publicPage.status === PublicCollectionPageState.Failed
                  ? publicPage.errorText : "Ссылка устарела или владелец отключил публичный доступ."
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.bodyMedium
            color: Theme.onSurfaceVariant
        }
    }

    ListView {
        id: list
        objectName: "publicCards"
        anchors.fill: parent
        visible: publicPage.status === PublicCollectionPageState.Found
        clip: true
        model: visible ? publicPage.cards : []
        ScrollBar.vertical: ScrollBar { }

        header: Column {
            width: list.width
            AppBar {
                width: parent.width
                title: publicPage.name
                titleDotColor: publicPage.colorText !== "" ? publicPage.colorText : Theme.primary
                scrolled: !list.atYBeginning
            }
            Column {
                x: 16
                width: parent.width - 32
                topPadding: 8
                bottomPadding: 16
                spacing: 8
                Text {
                    objectName: "publicDescription"
                    width: parent.width
                    visible: publicPage.description !== ""
                    text: publicPage.description
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: Theme.bodyMedium
                    color: Theme.onSurface
                }
                Row {
                    spacing: 6
                    Icon {
                        name: "public"
                        size: 16
                        color: Theme.primary
                    }
                    Text {
                        objectName: "publicCount"
                        text: publicPage.countLine
                        textFormat: Text.PlainText
                        font: Theme.bodySmall
                        color: Theme.onSurfaceVariant
                    }
                }
            }
        }

        delegate: Column {
            required property var modelData
            required property int index
            width: list.width
            Rectangle {
                visible: index > 0
                width: parent.width
                height: 1
                color: Theme.divider
            }
            PublicCardTile {
                width: parent.width
                card: modelData
                onOpenRequested: (url) => publicPage.openCard(url)
            }
        }

        footer: Item {
            width: list.width
            height: publicPage.cards.length === 0 ? Math.max(240, list.height - (list.headerItem ? list.headerItem.height : 0)) : 16
            Column {
                objectName: "publicEmpty"
                visible: publicPage.cards.length === 0
                anchors.centerIn: parent
                spacing: 16
                Icon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    name: "folder_open"
                    size: 64
                    color: Theme.onSurfaceVariant
                }
                Text {
                    text: "В коллекции пока нет закладок"
                    textFormat: Text.PlainText
                    font: Theme.titleMedium
                    color: Theme.onSurfaceVariant
                }
            }
        }
    }
}
