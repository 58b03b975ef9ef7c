import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrin.Theme
import Tavrin.Common
import Tavrin.AppCore
import Tavrin.ContentCore

// The reading view of a card's archived copy, in the reader's own light or dark colours, with a
// font-size menu. Route "/bookmark/:id/reader".
Page {
    id: root

    // location, screen, parameters, section, title (AppRouter.page)
    property var page: ({})
    readonly property alias readerState: reader
    readonly property bool ready: reader.status === ReaderPageState.Ready

    ReaderPageState {
        id: reader
        objectName: "readerState"
        cardId: root.page && root.page.parameters ? (root.page.parameters.id || "") : ""
        contentWidth: column.width > 0 ? Math.round(column.width) : 720
    }

    background: Rectangle {
        color: root.ready ? reader.backgroundColor : Theme.background
    }

    header: ToolBar {
        id: bar
        implicitHeight: 64
        background: Rectangle { color: root.ready ? reader.backgroundColor : Theme.appBarBackground }

        readonly property color foreground: root.ready ? reader.textColor : Theme.appBarForeground

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 4
            anchors.rightMargin: 8
            spacing: 4

            IconButton {
                objectName: "backButton"
                iconName: "arrow_back"
                iconColor: bar.foreground
                tip: "Назад"
                onClicked: {
                    if (AppRouter.canPop)
                        AppRouter.pop()
                    else
                        AppRouter.go("/bookmark/" + encodeURIComponent(reader.cardId))
                }
            }
            Text {
                objectName: "readerTitle"
                Layout.fillWidth: true
                text: root.ready ? reader.title : "Режим чтения"
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font: Theme.appBarTitle
                color: bar.foreground
            }
            IconButton {
                objectName: "themeButton"
                visible: root.ready
                iconName: reader.dark ? "wb_sunny" : "brightness_3"
                iconColor: bar.foreground
                tip: "Тема"
                onClicked: reader.toggleTheme()
            }
            IconButton {
                id: sizeButton
                objectName: "fontSizeButton"
                visible: root.ready
                iconName: "format_size"
                iconColor: bar.foreground
                tip: "Размер шрифта"
                onClicked: sizeMenu.open()

                Menu {
                    id: sizeMenu
                    objectName: "fontSizeMenu"
                    y: sizeButton.height
                    Repeater {
                        model: reader.fontSizes
                        AppMenuItem {
                            required property var modelData
                            objectName: "fontSize" + modelData
                            text: reader.fontSizeLabel(modelData)
                            font.bold: modelData === reader.fontSize
                            onTriggered: reader.setFontSize(modelData)
                        }
                    }
                }
            }
        }
    }

    BusyIndicator {
        objectName: "readerProgress"
        anchors.centerIn: parent
        running: visible
        visible: reader.status === ReaderPageState.Waiting
                 || (root.ready && reader.contentStatus === ReaderPageState.Loading)
    }

    Text {
        objectName: "readerError"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        visible: reader.status === ReaderPageState.Failed
        text: reader.errorText
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        font: Theme.bodyLarge
        color: Theme.onSurfaceVariant
    }

    NoSavedTextView {
        anchors.centerIn: parent
        visible: root.ready && reader.contentStatus === ReaderPageState.NoText
        textColor: reader.textColor
        onOpenRequested: reader.openInBrowser()
    }

    Flickable {
        id: flick
        objectName: "readerFlickable"
        anchors.fill: parent
        visible: root.ready && reader.contentStatus === ReaderPageState.Article
        contentWidth: width
        contentHeight: column.implicitHeight + 16 + 64
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            x: Math.max(20, (flick.width - width) / 2)
            y: 16
            width: Math.min(760, flick.width) - 40
            spacing: 0

            Text {
                objectName: "articleTitle"
                Layout.fillWidth: true
                text: reader.title
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: reader.titleFontSize
                font.bold: true
                lineHeight: 1.3
                color: reader.textColor
            }
            Item { implicitHeight: 6 }
            Text {
                objectName: "articleDomain"
                Layout.fillWidth: true
                text: reader.domainText
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: reader.domainFontSize
                color: Qt.rgba(reader.textColor.r, reader.textColor.g, reader.textColor.b, 0.6)
            }
            Item {
                Layout.fillWidth: true
                implicitHeight: 32
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width
                    height: 1
                    color: Qt.rgba(reader.textColor.r, reader.textColor.g, reader.textColor.b, 0.2)
                }
            }
            ArticleHtmlView {
                objectName: "articleView"
                Layout.fillWidth: true
                text: reader.articleHtml
                color: reader.textColor
                selectionColor: reader.linkColor
                font.pixelSize: reader.fontSize
                font.family: "serif"
                onLinkTapped: (link) => reader.openLink(link)
            }
        }
    }
}
