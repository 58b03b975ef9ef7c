import QtQuick
import QtQuick.Layouts
import Tavrin.Theme
import Tavrin.Common
import Tavrin.Cards

// One upcoming reminder: the card's cover or thumbnail, its title, when the reminder fires and
// how long until then, and a button that removes the reminder. A tap opens the card.
Item {
    id: item

    required property var card
    required property string cardId
    required property string title
    required property string dateText
    required property string timeUntilText

    signal opened(string cardId)
    signal removeClicked(string cardId)

    objectName: "reminderListItem"
    implicitHeight: 72

    Rectangle {
        anchors.fill: parent
        color: Theme.onSurface
        opacity: tapArea.pressed ? 0.1 : (tapArea.containsMouse ? 0.08 : 0)
    }
    MouseArea {
        id: tapArea
        objectName: "reminderTapArea"
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: item.opened(item.cardId)
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 8
        spacing: 16

        Item {
            Layout.preferredWidth: 48
            Layout.preferredHeight: 48

            CardThumbnail {
                anchors.fill: parent
                card: item.card
                size: 32
                visible: cover.status !== Image.Ready
            }
            Image {
                id: cover
                anchors.fill: parent
                source: item.card.coverImageUrl || ""
                fillMode: Image.PreserveAspectCrop
                asynchronous: true
                sourceSize.width: 96
                visible: status === Image.Ready
            }
            RoundedMask {
                anchors.fill: parent
                radius: 8
                backdrop: Theme.background
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2

            Text {
                objectName: "reminderTitle"
                Layout.fillWidth: true
                text: item.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font: Theme.bodyLarge
                color: Theme.onSurface
            }
            Text {
                objectName: "reminderDate"
                Layout.fillWidth: true
                visible: item.dateText !== ""
                text: item.dateText
                textFormat: Text.PlainText
                font.pixelSize: 12
                font.weight: Font.Medium
                color: Theme.primary
            }
            Text {
                objectName: "reminderTimeUntil"
                Layout.fillWidth: true
                visible: item.dateText !== ""
                text: item.timeUntilText
                textFormat: Text.PlainText
                font.pixelSize: 11
                color: Theme.onSurfaceVariant
            }
        }
        IconButton {
            objectName: "removeReminderButton"
            iconName: "notifications_off"
            tip: "Убрать напоминание"
            onClicked: item.removeClicked(item.cardId)
        }
    }
}
