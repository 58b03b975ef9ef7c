import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrin.Theme
import Tavrin.Common

// One card of the broken-links list: its favicon, title and address, the stored status and a
// menu. A tap on the row itself does nothing.
Item {
    id: tile

    property string title
    property string url
    property string faviconUrl
    property string badge
    property bool hasSavedCopy: false

    signal openRequested()
    signal savedCopyRequested()
    signal trashRequested()

    implicitHeight: 64

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 4
        spacing: 16

        Item {
            Layout.preferredWidth: 40
            Layout.preferredHeight: 40
            Image {
                id: favicon
                anchors.centerIn: parent
                width: 20
                height: 20
                sourceSize: Qt.size(40, 40)
                source: tile.faviconUrl
                visible: tile.faviconUrl !== "" && status === Image.Ready
                asynchronous: true
                fillMode: Image.PreserveAspectFit
            }
            Icon {
                objectName: "linkOffIcon"
                anchors.centerIn: parent
                visible: !favicon.visible
                name: "link_off"
                size: 20
                color: Theme.error
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                objectName: "brokenTitle"
                Layout.fillWidth: true
                text: tile.title !== "" ? tile.title : tile.url
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font: Theme.bodyLarge
                color: Theme.onSurface
            }
            Text {
                Layout.fillWidth: true
                text: tile.url
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font: Theme.bodySmall
                color: Theme.onSurfaceVariant
            }
        }
        Rectangle {
            objectName: "statusBadge"
            implicitWidth: badgeText.implicitWidth + 16
            implicitHeight: badgeText.implicitHeight + 6
            radius: 8
            color: Theme.errorContainer
            Text {
                id: badgeText
                anchors.centerIn: parent
                text: tile.badge
                textFormat: Text.PlainText
                font.pixelSize: 12
                font.weight: Font.DemiBold
                color: Theme.onErrorContainer
            }
        }
        IconButton {
            id: menuButton
            objectName: "brokenLinkMenuButton"
            iconName: "more_vert"
            tip: "Действия"
            onClicked: menu.open()

            Menu {
                id: menu
                objectName: "brokenLinkMenu"
                // Opens leftwards from the button, which sits at the window's right edge.
                x: menuButton.width - width
                y: menuButton.height
                width: 260
                AppMenuItem {
                    objectName: "openLink"
                    height: 48
                    text: "Открыть в браузере"
                    onTriggered: tile.openRequested()
                }
                AppMenuItem {
                    objectName: "openSavedCopy"
                    height: tile.hasSavedCopy ? 48 : 0
                    visible: tile.hasSavedCopy
                    text: "Сохранённая копия"
                    onTriggered: tile.savedCopyRequested()
                }
                AppMenuItem {
                    objectName: "trashCard"
                    height: 48
                    text: "В корзину"
                    onTriggered: tile.trashRequested()
                }
            }
        }
    }
}
