import QtQuick
import QtQuick.Layouts
import Tavrin.Theme
import Tavrin.Common
import Tavrin.ContentCore

// The card page's "Файлы": one row per file of the card (thumbnail, name, size, an open mark); a
// tap opens the file as the files panel does. It follows the card's files, so a file added or
// deleted in the panel shows here at once; with no files (or while they load) it shows nothing.
ColumnLayout {
    id: block

    property string cardId
    // The card page leaves the block's place empty while this is false.
    readonly property bool shown: filesState.count > 0
    readonly property alias filesState: filesState

    objectName: "cardFiles"
    spacing: 8

    CardAttachmentsState {
        id: filesState
        cardId: block.cardId
        onOpenInViewer: function (attachment) { FileViewer.open(attachment) }
    }

    Text {
        text: "Файлы"
        textFormat: Text.PlainText
        font: Theme.titleMedium
        color: Theme.onSurface
    }
    Repeater {
        model: filesState.attachments
        delegate: Rectangle {
            id: row
            required property var modelData
            objectName: "cardFileRow"
            Layout.fillWidth: true
            implicitHeight: 60
            radius: 12
            color: Theme.surfaceContainerLow

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 10
                anchors.rightMargin: 14
                spacing: 12
                AttachmentThumbnail {
                    attachment: row.modelData
                    size: 40
                    backdrop: row.color
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Text {
                        objectName: "cardFileName"
                        Layout.fillWidth: true
                        text: row.modelData.name
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.pixelSize: Theme.bodyLarge.pixelSize
                        font.weight: Font.DemiBold
                        color: Theme.onSurface
                    }
                    Text {
                        objectName: "cardFileSize"
                        visible: row.modelData.sizeText !== ""
                        text: row.modelData.sizeText
                        textFormat: Text.PlainText
                        font: Theme.bodySmall
                        color: Theme.onSurfaceVariant
                    }
                }
                Icon {
                    name: "open_in_new"
                    size: 20
                    color: Theme.onSurfaceVariant
                }
            }
            StateLayer {
                radius: row.radius
                hovered: rowArea.containsMouse
                pressed: rowArea.pressed
            }
            MouseArea {
                id: rowArea
                objectName: "cardFileArea"
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: filesState.openAttachment(row.modelData.id)
            }
        }
    }
}
