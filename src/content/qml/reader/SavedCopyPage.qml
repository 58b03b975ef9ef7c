import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrin.Theme
import Tavrin.Common
import Tavrin.ContentCore

// The saved copy of a page that may no longer exist, as a full-screen dialog.
Popup {
    id: root

    // "id", "title", "url", optionally "cached_html" and "full_text"
    property var card: ({})
    readonly property alias copyState: copy

    parent: Overlay.overlay
    x: 0
    y: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    modal: true
    focus: true
    padding: 0
    closePolicy: Popup.CloseOnEscape

    SavedCopyPageState {
        id: copy
        card: root.card
        contentWidth: column.width > 0 ? Math.round(column.width) : 712
    }

    background: Rectangle { color: Theme.background }

    contentItem: Item {
        ToolBar {
            id: bar
            width: parent.width
            implicitHeight: 64
            background: Rectangle { color: Theme.appBarBackground }
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 4
                anchors.rightMargin: 16
                spacing: 4
                IconButton {
                    objectName: "closeButton"
                    iconName: "close"
                    iconColor: Theme.appBarForeground
                    tip: "Закрыть"
                    onClicked: root.close()
                }
                Text {
                    objectName: "savedCopyTitle"
                    Layout.fillWidth: true
                    text: copy.barTitle
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font: Theme.appBarTitle
                    color: Theme.appBarForeground
                }
            }
        }

        Item {
            anchors.top: bar.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom

            BusyIndicator {
                anchors.centerIn: parent
                running: visible
                visible: copy.status === SavedCopyPageState.Loading
            }
            Text {
                objectName: "noCopyText"
                anchors.centerIn: parent
                visible: copy.status === SavedCopyPageState.Empty
                text: "Копия страницы не сохранена"
                textFormat: Text.PlainText
                font: Theme.bodyLarge
                color: Theme.onSurfaceVariant
            }
            Flickable {
                id: flick
                anchors.fill: parent
                visible: copy.status === SavedCopyPageState.Html || copy.status === SavedCopyPageState.Text
                contentWidth: width
                contentHeight: column.implicitHeight + 16 + 48
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}

                ColumnLayout {
                    id: column
                    x: Math.max(24, (flick.width - width) / 2)
                    y: 16
                    width: Math.min(760, flick.width) - 48
                    spacing: 0

                    TextEdit {
                        objectName: "savedCopyHeading"
                        Layout.fillWidth: true
                        readOnly: true
                        selectByMouse: true
                        wrapMode: TextEdit.Wrap
                        textFormat: TextEdit.PlainText
                        text: copy.heading
                        font.family: Theme.titleLarge.family
                        font.pixelSize: Theme.titleLarge.pixelSize
                        font.bold: true
                        color: Theme.onSurface
                    }
                    Item { implicitHeight: 4 }
                    TextEdit {
                        objectName: "savedCopyUrl"
                        Layout.fillWidth: true
                        readOnly: true
                        selectByMouse: true
                        wrapMode: TextEdit.WrapAnywhere
                        textFormat: TextEdit.PlainText
                        text: copy.url
                        font: Theme.bodySmall
                        color: Theme.primary
                    }
                    Item {
                        Layout.fillWidth: true
                        implicitHeight: 32
                        Rectangle {
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width
                            height: 1
                            color: Theme.divider
                        }
                    }
                    SavedHtmlView {
                        objectName: "savedHtmlView"
                        Layout.fillWidth: true
                        visible: copy.status === SavedCopyPageState.Html
                        html: copy.html
                        styleSheet: copy.styleSheet(Theme.primary, Theme.surfaceContainer)
                        onLinkTapped: (link) => copy.openLink(link)
                    }
                    SavedTextBlocks {
                        objectName: "savedTextBlocks"
                        Layout.fillWidth: true
                        visible: copy.status === SavedCopyPageState.Text
                        blocks: copy.blocks
                    }
                }
            }
        }
    }
}
