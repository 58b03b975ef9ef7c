import QtQuick
import QtQuick.Layouts
import Tavrin.Theme
import Tavrin.Common
import Tavrin.Cards

// One card of a public collection: picture, title, where it leads and when it was saved; a tap
// opens the link in the browser.
Item {
    id: tile

    required property var card

    signal openRequested(string url)

    objectName: "publicCard:" + card.id
    implicitHeight: 80

    MouseArea {
        id: tapArea
        objectName: "publicCardTap"
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: tile.openRequested(tile.card.url)
    }
    StateLayer {
        hovered: tapArea.containsMouse
        pressed: tapArea.pressed
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        spacing: 16

        Item {
            width: 56
            height: 56
            clip: true
            Rectangle {
                id: pictureMask
                anchors.fill: parent
                radius: 8
                color: Theme.surfaceContainerHighest
            }
            CardThumbnail {
                anchors.fill: parent
                card: tile.card
                size: 32
                visible: cover.status !== Image.Ready
            }
            Image {
                id: cover
                objectName: "publicCardCover"
                anchors.fill: parent
                visible: status === Image.Ready
                source: tile.card.coverImageUrl
                fillMode: Image.PreserveAspectCrop
                asynchronous: true
                sourceSize.width: 112
                sourceSize.height: 112
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                objectName: "publicCardTitle"
                Layout.fillWidth: true
                text: tile.card.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font: Theme.bodyLarge
                color: Theme.onSurface
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 6
                Text {
                    objectName: "publicCardSource"
                    Layout.minimumWidth: 0
                    Layout.maximumWidth: implicitWidth
                    text: tile.card.domainOrUrl
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font: Theme.bodySmall
                    color: Theme.onSurfaceVariant
                }
                Text {
                    text: "·"
                    textFormat: Text.PlainText
                    font: Theme.bodySmall
                    color: Theme.onSurfaceVariant
                }
                Text {
                    text: tile.card.createdText
                    textFormat: Text.PlainText
                    font: Theme.bodySmall
                    color: Theme.onSurfaceVariant
                }
                Item {
                    Layout.fillWidth: true
                    Layout.preferredWidth: 0
                }
            }
        }
        Icon {
            name: "open_in_new"
            size: 18
        }
    }
}
