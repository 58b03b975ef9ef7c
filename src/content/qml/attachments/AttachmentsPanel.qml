import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import Tavrin.Theme
import Tavrin.Common
import Tavrin.ContentCore

// The files of one card in a side panel: "Файлы" with the add button, then the files oldest
// first (or the loading, error or empty state), each with its thumbnail, name, size and menu.
Item {
    id: panel

    required property string cardId
    readonly property alias panelState: filesState
    readonly property alias fileDialog: fileDialog

    signal finished(var result)

    objectName: "attachmentsPanel"
    implicitWidth: 520
    implicitHeight: column.implicitHeight + 20

    AttachmentsPanelState {
        id: filesState
        cardId: panel.cardId
        onOpenInViewer: function (attachment) { FileViewer.open(attachment) }
    }

    // The platform's file dialog, asked for by the picker of the state.
    FileDialog {
        id: fileDialog
        objectName: "attachmentFileDialog"
        title: "Выберите файл"
        fileMode: FileDialog.OpenFile
        onAccepted: filesState.picker.accept(selectedFile)
        onRejected: filesState.picker.cancel()
    }
    Connections {
        target: filesState.picker
        function onRequested(nameFilters) {
            fileDialog.nameFilters = nameFilters
            fileDialog.open()
        }
    }

    function confirmDelete(attachment) {
        Dialogs.openDialog(deleteConfirmation, { fileName: attachment.name }, function (yes) {
            if (yes === true)
                filesState.deleteAttachment(attachment.id)
        })
    }

    Component { id: deleteConfirmation; DeleteAttachmentDialog {} }
    Component { id: conversionChooser; ConversionChooserDialog {} }

    // The chooser of a conversion; a dismissed one starts nothing.
    Connections {
        target: filesState
        function onChooseConversion(attachmentId, options) {
            Dialogs.openDialog(conversionChooser, { options: options }, function (index) {
                if (typeof index === "number")
                    filesState.convertAttachment(attachmentId, index)
            })
        }
    }

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        y: 12
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            Text {
                Layout.fillWidth: true
                text: "Файлы"
                textFormat: Text.PlainText
                font: Theme.titleLarge
                color: Theme.onSurface
            }
            Rectangle {
                objectName: "addAttachmentButton"
                implicitWidth: 40
                implicitHeight: 40
                radius: 20
                color: Theme.secondaryContainer
                opacity: filesState.busy ? 0.7 : 1
                Icon {
                    anchors.centerIn: parent
                    visible: !filesState.busy
                    name: "add"
                    color: Theme.onSecondaryContainer
                }
                BusyIndicator {
                    objectName: "addAttachmentProgress"
                    anchors.centerIn: parent
                    width: 24
                    height: 24
                    visible: filesState.busy
                    running: visible
                }
                StateLayer {
                    radius: parent.radius
                    tint: Theme.onSecondaryContainer
                    hovered: addArea.containsMouse
                    pressed: addArea.pressed
                }
                MouseArea {
                    id: addArea
                    objectName: "addAttachmentArea"
                    anchors.fill: parent
                    hoverEnabled: true
                    enabled: !filesState.busy
                    cursorShape: Qt.PointingHandCursor
                    onClicked: filesState.addAttachment()
                }
                ToolTip.visible: addArea.containsMouse
                ToolTip.text: "Добавить файл"
                ToolTip.delay: 600
            }
            IconButton {
                objectName: "attachmentsCloseButton"
                iconName: "close"
                tip: "Закрыть"
                onClicked: panel.finished(undefined)
            }
        }

        BusyIndicator {
            Layout.alignment: Qt.AlignHCenter
            Layout.margins: 24
            visible: filesState.status === CardAttachmentsState.Loading
            running: visible
        }
        Text {
            objectName: "attachmentsError"
            Layout.fillWidth: true
            visible: filesState.status === CardAttachmentsState.Error
            text: "Не удалось загрузить файлы"
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.bodyMedium
            color: Theme.error
        }
        Rectangle {
            objectName: "attachmentsEmpty"
            Layout.fillWidth: true
            Layout.preferredHeight: emptyColumn.implicitHeight + 48
            visible: filesState.status === CardAttachmentsState.Ready && filesState.count === 0
            radius: 12
            color: "transparent"
            border.color: Theme.outlineVariant

            Column {
                id: emptyColumn
                anchors.centerIn: parent
                spacing: 8
                Icon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    name: "attach_file"
                    size: 32
                    color: Theme.onSurfaceVariant
                }
                Text {
                    text: "Файлов пока нет"
                    textFormat: Text.PlainText
                    font: Theme.bodyMedium
                    color: Theme.onSurfaceVariant
                }
            }
        }
        Repeater {
            model: filesState.status === CardAttachmentsState.Ready ? filesState.attachments : []
            delegate: Rectangle {
                id: row
                required property var modelData
                objectName: "attachmentRow"
                Layout.fillWidth: true
                implicitHeight: 64
                radius: 12
                color: Theme.surfaceContainerLow

                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 12
                    anchors.rightMargin: 4
                    spacing: 12
                    AttachmentThumbnail {
                        attachment: row.modelData
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Text {
                            objectName: "attachmentName"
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
                            objectName: "attachmentSize"
                            visible: row.modelData.sizeText !== ""
                            text: row.modelData.sizeText
                            textFormat: Text.PlainText
                            font: Theme.bodySmall
                            color: Theme.onSurfaceVariant
                        }
                    }
                    IconButton {
                        objectName: "attachmentMenuButton"
                        iconName: "more_vert"
                        tip: "Действия"
                        onClicked: menu.open()

                        Menu {
                            id: menu
                            objectName: "attachmentMenu"
                            y: parent.height
                            MenuItem {
                                objectName: "attachmentOpenItem"
                                text: "Открыть"
                                icon.source: ""
                                onTriggered: filesState.openAttachment(row.modelData.id)
                            }
                            MenuItem {
                                objectName: "attachmentConvertItem"
                                text: "Конвертировать"
                                visible: row.modelData.convertible === true
                                height: visible ? implicitHeight : 0
                                onTriggered: filesState.requestConversion(row.modelData.id)
                            }
                            MenuItem {
                                objectName: "attachmentDeleteItem"
                                text: "Удалить"
                                onTriggered: panel.confirmDelete(row.modelData)
                            }
                        }
                    }
                }
            }
        }
        Item { implicitHeight: 8 }
    }
}
