import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrin.Theme
import Tavrin.Common
import Tavrin.ContentCore

// The highlights of the open attachment, newest first: a tap closes the sheet and moves to the
// highlight's page (finishes with its position); the delete button removes one at once. A failed
// delete keeps the sheet and says why.
Item {
    id: sheet

    required property PdfViewerState pdfState
    property string errorText

    signal finished(var result)

    objectName: "highlightsSheet"
    implicitWidth: 520
    implicitHeight: column.implicitHeight + 20

    Connections {
        target: sheet.pdfState
        function onFailed(message, request) {
            if (request === 0)
                sheet.errorText = message
        }
    }

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        y: 12
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.bottomMargin: 8
            Text {
                Layout.fillWidth: true
                text: "Выделения"
                textFormat: Text.PlainText
                font: Theme.titleLarge
                color: Theme.onSurface
            }
            IconButton {
                objectName: "highlightsCloseButton"
                iconName: "close"
                tip: "Закрыть"
                onClicked: sheet.finished(undefined)
            }
        }
        Text {
            objectName: "highlightsError"
            Layout.fillWidth: true
            Layout.bottomMargin: 8
            visible: sheet.errorText !== ""
            text: sheet.errorText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.bodyMedium
            color: Theme.error
        }
        Text {
            objectName: "highlightsEmpty"
            Layout.fillWidth: true
            Layout.margins: 32
            visible: sheet.pdfState.highlights.length === 0
            horizontalAlignment: Text.AlignHCenter
            text: "Выделений пока нет"
            textFormat: Text.PlainText
            font: Theme.bodyLarge
            color: Theme.onSurfaceVariant
        }
        Repeater {
            model: sheet.pdfState.highlights
            delegate: Item {
                id: row
                required property var modelData
                required property int index
                objectName: "highlightRow"
                Layout.fillWidth: true
                implicitHeight: rowLayout.implicitHeight + 16

                Rectangle {
                    anchors.top: parent.top
                    width: parent.width
                    height: 1
                    visible: row.index > 0
                    color: Theme.outlineVariant
                }
                StateLayer {
                    hovered: rowArea.containsMouse
                    pressed: rowArea.pressed
                }
                MouseArea {
                    id: rowArea
                    objectName: "highlightRowArea"
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: sheet.finished(row.modelData.position)
                }
                RowLayout {
                    id: rowLayout
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 8
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Text {
                            objectName: "highlightText"
                            Layout.fillWidth: true
                            text: row.modelData.text
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font: Theme.bodyLarge
                            color: Theme.onSurface
                        }
                        Text {
                            objectName: "highlightSubtitle"
                            Layout.fillWidth: true
                            text: row.modelData.subtitle
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font: Theme.bodyMedium
                            color: Theme.onSurfaceVariant
                        }
                    }
                    IconButton {
                        objectName: "highlightDeleteButton"
                        iconName: "delete_outline"
                        tip: "Удалить"
                        onClicked: {
                            sheet.errorText = ""
                            sheet.pdfState.deleteHighlight(row.modelData.id)
                        }
                    }
                }
            }
        }
        Item { implicitHeight: 12 }
    }
}
