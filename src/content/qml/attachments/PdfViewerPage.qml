import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrin.Theme
import Tavrin.Common
import Tavrin.ContentCore

// A PDF attachment page by page: its name and the two highlight actions in the bar, the pages in
// a column, and at the bottom "Страница N из M". Highlights of this attachment are listed in a
// bottom sheet; a tap on one moves to its page.
Item {
    id: root

    // A map of the attachment's row, and the file's bytes.
    property var attachment: ({})
    property alias bytes: pdf.bytes
    readonly property alias pdfState: pdf
    // 1 fits a page's width to the view, the start; the buttons, Ctrl+wheel and Ctrl +/− zoom in
    // up to 4 times that, Ctrl+0 fits again.
    property real zoom: 1
    readonly property real maxZoom: 4
    readonly property real pageWidth: Math.max(1, (pages.width - 16) * zoom)
    readonly property real cellHeight: Math.max(1, pageWidth / pdf.pageAspect)
    readonly property real stride: cellHeight + 8

    signal back()

    objectName: "pdfViewerPage"

    PdfViewerState {
        id: pdf
        attachment: root.attachment
    }

    function showHighlightsSheet() {
        Dialogs.openAdaptive(highlightsSheet, { pdfState: pdf }, function (position) {
            if (typeof position === "string" && position !== "")
                root.jumpToHighlight(position)
        })
    }
    function addPageHighlight() {
        Dialogs.openDialog(highlightEditor, { pdfState: pdf, label: pdf.currentPageLabel() }, null)
    }
    function jumpToHighlight(position) {
        const page = pdf.jumpPage(position)
        if (page > 0)
            root.goToPage(page, true)
    }
    // Zooms about the middle of the view, so that what was read stays in sight.
    function setZoom(value) {
        const next = Math.max(1, Math.min(root.maxZoom, value))
        if (Math.abs(next - root.zoom) < 0.001)
            return
        const ratio = next / root.zoom
        const middleY = pages.contentY + pages.height / 2
        const middleX = pages.contentX + pages.width / 2
        root.zoom = next
        pages.forceLayout()
        pages.contentY = Math.max(-pages.topMargin,
                                  Math.min(middleY * ratio - pages.height / 2,
                                           pages.contentHeight + pages.bottomMargin - pages.height))
        pages.contentX = Math.max(0, Math.min(middleX * ratio - pages.width / 2, pages.contentWidth - pages.width))
    }

    // The page moved to stays current while the view rests where the move left it, even when
    // the end of the column keeps it from the top of the view (then a later page is most in view).
    property int pinnedPage: 0
    property real pinnedY: 0

    function goToPage(page, animated) {
        const target = Math.min(Math.max(0, (page - 1) * root.stride),
                                Math.max(0, pages.contentHeight + pages.bottomMargin - pages.height))
        root.pinnedPage = page
        root.pinnedY = target
        pdf.currentPage = page
        if (animated) {
            jump.to = target
            jump.restart()
        } else {
            pages.contentY = target
        }
    }
    function followView() {
        if (root.pinnedPage > 0 && (jump.running || Math.abs(pages.contentY - root.pinnedY) < 1)) {
            pdf.currentPage = root.pinnedPage
            return
        }
        root.pinnedPage = 0
        pdf.followView(pages.contentY, pages.height, root.cellHeight, pages.spacing, pages.topMargin, pages.bottomMargin)
    }

    Shortcut {
        sequences: [StandardKey.ZoomIn, "Ctrl+="]
        enabled: root.visible
        onActivated: root.setZoom(root.zoom * 1.25)
    }
    Shortcut {
        sequences: [StandardKey.ZoomOut]
        enabled: root.visible
        onActivated: root.setZoom(root.zoom / 1.25)
    }
    Shortcut {
        sequence: "Ctrl+0"
        enabled: root.visible
        onActivated: root.setZoom(1)
    }

    Component { id: highlightsSheet; HighlightsSheet {} }
    Component { id: highlightEditor; HighlightEditor {} }

    ToolBar {
        id: bar
        width: parent.width
        implicitHeight: 64
        background: Rectangle { color: Theme.appBarBackground }
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 4
            anchors.rightMargin: 8
            spacing: 4
            IconButton {
                objectName: "pdfBack"
                iconName: "arrow_back"
                iconColor: Theme.appBarForeground
                tip: "Назад"
                onClicked: root.back()
            }
            Text {
                objectName: "pdfTitle"
                Layout.fillWidth: true
                text: root.attachment.name || ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font: Theme.appBarTitle
                color: Theme.appBarForeground
            }
            IconButton {
                objectName: "pdfHighlightsButton"
                iconName: "format_quote"
                iconColor: Theme.appBarForeground
                tip: "Выделения"
                onClicked: root.showHighlightsSheet()
            }
            IconButton {
                objectName: "pdfAddHighlightButton"
                iconName: "add"
                iconColor: Theme.appBarForeground
                tip: "Добавить выделение"
                onClicked: root.addPageHighlight()
            }
        }
    }

    ListView {
        id: pages
        objectName: "pdfPages"
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: pageBar.top
        clip: true
        spacing: 8
        topMargin: 8
        bottomMargin: 8
        model: pdf.pageCount
        cacheBuffer: Math.max(0, height)
        boundsBehavior: Flickable.StopAtBounds
        // Zoomed in, the pages are wider than the view and pan sideways too.
        contentWidth: root.pageWidth + 16
        flickableDirection: root.zoom > 1 ? Flickable.HorizontalAndVerticalFlick : Flickable.VerticalFlick
        ScrollBar.vertical: ScrollBar {}
        ScrollBar.horizontal: ScrollBar { visible: root.zoom > 1 }
        // Every cell has the first page's shape, so a page's place is known without laying out
        // the pages before it.
        delegate: Item {
            required property int index
            width: root.pageWidth + 16
            height: root.cellHeight
            PdfPageItem {
                objectName: "pdfPage"
                anchors.fill: parent
                anchors.leftMargin: 8
                anchors.rightMargin: 8
                viewer: pdf
                pageNumber: index + 1
            }
        }
        onContentYChanged: root.followView()
        onHeightChanged: root.followView()

        WheelHandler {
            acceptedModifiers: Qt.ControlModifier
            onWheel: (wheel) => root.setZoom(root.zoom * (wheel.angleDelta.y > 0 ? 1.25 : 0.8))
        }

        NumberAnimation {
            id: jump
            target: pages
            property: "contentY"
            duration: 200
            easing.type: Easing.InOutQuad
            onStopped: root.followView()
        }
    }
    Column {
        objectName: "pdfZoomButtons"
        anchors.right: pages.right
        anchors.bottom: pages.bottom
        anchors.margins: 16
        spacing: 8
        visible: pdf.status === PdfViewerState.Ready
        ZoomButton { objectName: "pdfZoomIn"; iconName: "zoom_in"; tip: "Увеличить (Ctrl++)"; onClicked: root.setZoom(root.zoom * 1.25) }
        ZoomButton { objectName: "pdfZoomOut"; iconName: "zoom_out"; tip: "Уменьшить (Ctrl+−)"; onClicked: root.setZoom(root.zoom / 1.25) }
        ZoomButton {
            objectName: "pdfZoomFit"
            visible: root.zoom > 1
            iconName: "fit_screen"
            tip: "По ширине (Ctrl+0)"
            onClicked: root.setZoom(1)
        }
    }
    BusyIndicator {
        anchors.centerIn: pages
        visible: pdf.status === PdfViewerState.Loading
        running: visible
    }
    ViewerMessage {
        anchors.fill: pages
        visible: pdf.status === PdfViewerState.Failed
        text: "Не удалось открыть PDF."
    }

    Rectangle {
        id: pageBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        implicitHeight: pageText.implicitHeight + 16
        color: Theme.surfaceContainer
        Text {
            id: pageText
            objectName: "pdfPageBar"
            anchors.centerIn: parent
            text: pdf.pageBarText
            textFormat: Text.PlainText
            font: Theme.bodyMedium
            color: Theme.onSurface
        }
    }
}
