import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrin.Theme
import Tavrin.Common
import Tavrin.CardsCore

// One card of the trash: its picture, title and how long ago it was trashed; outside selection
// mode, "Восстановить" and "Удалить навсегда". A tap selects it in selection mode, a long press
// starts selection mode.
Item {
    id: item

    // A row of the trash list: cardId, title, coverImageUrl, type, deletedAt, ...
    required property var card
    property bool selected: false
    property bool selectionMode: false

    signal tapped()
    signal longPressed()
    signal restoreClicked()
    signal deleteClicked()

    objectName: "trashListItem"
    implicitHeight: 72 + 8

    Rectangle {
        id: surface
        anchors.fill: parent
        anchors.bottomMargin: 8
        radius: 12
        color: item.selected ? Qt.tint(Theme.surfaceContainerLow, Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.3))
                             : Theme.surfaceContainerLow
        border.width: 1
        border.color: Theme.outlineVariant

        StateLayer {
            anchors.fill: parent
            radius: parent.radius
            tint: Theme.onSurface
            hovered: tapArea.containsMouse
            pressed: tapArea.pressed
        }
        MouseArea {
            id: tapArea
            anchors.fill: parent
            hoverEnabled: true
            pressAndHoldInterval: 500
            onClicked: item.tapped()
            onPressAndHold: item.longPressed()
        }

        RowLayout {
            anchors.fill: parent
            anchors.margins: 12
            spacing: 12

            Icon {
                objectName: "selectionMark"
                visible: item.selectionMode
                name: item.selected ? "check_circle" : "radio_button_unchecked"
                size: 24
                color: item.selected ? Theme.primary : Theme.onSurfaceVariant
            }
            Item {
                Layout.preferredWidth: 48
                Layout.preferredHeight: 48
                CoverImage {
                    anchors.fill: parent
                    card: item.card
                    decodeWidth: 96
                    thumbnailSize: 20
                    iconWhileLoading: false
                }
                RoundedMask {
                    anchors.fill: parent
                    radius: 8
                    backdrop: surface.color
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Text {
                    objectName: "trashTitle"
                    Layout.fillWidth: true
                    // A note has no title: its text's first line, as the card list shows it.
                    text: CardDisplay.compactTitle(item.card.title, item.card.description)
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font: Theme.titleSmall
                    color: Theme.onSurface
                }
                Text {
                    objectName: "trashDeletedAt"
                    Layout.fillWidth: true
                    text: "Удалено " + CardDisplay.relativeTime(item.card.deletedAt)
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font: Theme.bodySmall
                    color: Theme.onSurfaceVariant
                }
            }
            IconButton {
                objectName: "restoreButton"
                visible: !item.selectionMode
                iconName: "restore"
                iconSize: 20
                tip: "Восстановить"
                onClicked: item.restoreClicked()
            }
            IconButton {
                objectName: "deleteForeverButton"
                visible: !item.selectionMode
                iconName: "delete_forever"
                iconSize: 20
                iconColor: Theme.error
                tip: "Удалить навсегда"
                onClicked: item.deleteClicked()
            }
        }
    }
}
