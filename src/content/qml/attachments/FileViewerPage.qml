import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrin.Theme
import Tavrin.Common
import Tavrin.ContentCore

// One attachment shown inside the application: downloaded once (a spinner meanwhile, the failure
// when it does not arrive), then shown by its kind. A PDF takes the whole page with its own bar.
// Closing the page stops a download still running and drops the bytes.
Popup {
    id: root

    // A map of the attachment's row.
    property var attachment: ({})
    readonly property alias viewerState: viewer

    objectName: "fileViewerPage"
    parent: Overlay.overlay
    x: 0
    y: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    modal: true
    focus: true
    padding: 0
    closePolicy: Popup.CloseOnEscape

    FileViewerState {
        id: viewer
        attachment: root.attachment
    }

    background: Rectangle { color: Theme.background }

    contentItem: Item {
        ToolBar {
            id: bar
            width: parent.width
            implicitHeight: 64
            visible: !(viewer.status === FileViewerState.Ready && viewer.kind === FileViewerState.Pdf)
            background: Rectangle { color: Theme.appBarBackground }
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 4
                anchors.rightMargin: 16
                spacing: 4
                IconButton {
                    objectName: "fileViewerBack"
                    iconName: "arrow_back"
                    iconColor: Theme.appBarForeground
                    tip: "Назад"
                    onClicked: root.close()
                }
                Text {
                    objectName: "fileViewerTitle"
                    Layout.fillWidth: true
                    text: viewer.name
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font: Theme.appBarTitle
                    color: Theme.appBarForeground
                }
            }
        }

        Item {
            id: body
            anchors.top: bar.visible ? bar.bottom : parent.top
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom

            BusyIndicator {
                objectName: "fileViewerSpinner"
                anchors.centerIn: parent
                visible: viewer.status === FileViewerState.Loading
                running: visible
            }
            ViewerMessage {
                objectName: "fileViewerError"
                anchors.fill: parent
                visible: viewer.status === FileViewerState.Failed
                text: viewer.errorText
            }
            Loader {
                objectName: "fileViewerContent"
                anchors.fill: parent
                // The keys go to the file shown (a text's rows scroll by the keyboard).
                focus: true
                onLoaded: item.forceActiveFocus()
                active: viewer.status === FileViewerState.Ready
                sourceComponent: {
                    switch (viewer.kind) {
                    case FileViewerState.Pdf: return pdfView
                    case FileViewerState.Image: return imageView
                    case FileViewerState.Fb2: return fb2View
                    case FileViewerState.Markdown: return markdownView
                    case FileViewerState.Json: return jsonView
                    case FileViewerState.Csv:
                    case FileViewerState.Text: return textView
                    default: return unsupportedView
                    }
                }
            }
        }
    }

    Component {
        id: pdfView
        PdfViewerPage {
            attachment: root.attachment
            bytes: viewer.bytes
            onBack: root.close()
        }
    }
    Component {
        id: imageView
        ImageFileView { image: viewer.image }
    }
    Component {
        id: fb2View
        Fb2View { bytes: viewer.bytes }
    }
    Component {
        id: markdownView
        Flickable {
            objectName: "markdownView"
            contentWidth: width
            contentHeight: markdownText.implicitHeight + 32
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            TextEdit {
                id: markdownText
                objectName: "markdownText"
                x: 16
                y: 16
                width: parent.width - 32
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                // Links in a user's file lead nowhere from here, and its pictures are not
                // fetched: the file comes as HTML that names nothing to load.
                textFormat: TextEdit.RichText
                text: viewer.markdownHtml
                font: Theme.bodyLarge
                color: Theme.onSurface
                selectionColor: Theme.primaryContainer
                selectedTextColor: Theme.onPrimaryContainer
            }
        }
    }
    Component {
        id: jsonView
        PlainTextView {
            bytes: viewer.bytes
            form: PlainTextDocument.Json
        }
    }
    Component {
        id: textView
        PlainTextView {
            bytes: viewer.bytes
            form: viewer.kind === FileViewerState.Csv ? PlainTextDocument.Csv : PlainTextDocument.Text
        }
    }
    Component {
        id: unsupportedView
        ViewerMessage { text: "Этот тип файла нельзя открыть в приложении." }
    }
}
