import QtQuick
import QtTest
import Tavrin.Theme
import Tavrin.Common
import Tavrin.AppCore
import Tavrin.App
import Tavrin.CardsCore
import Tavrin.ContentCore
import TavrinAttachmentsTest

// The card page's files: the "Файлы" block under the card follows the files panel, its rows open
// a file in the viewer or outside, a failed open shows why, and "Добавить файл" is highlighted
// while the card has files. The page is the application's own (as the route table builds it).
Item {
    id: root
    width: 900
    height: 800

    Rectangle { anchors.fill: parent; color: Theme.background }
    Item {
        id: pageArea
        anchors.fill: parent
    }
    DialogHost { id: host }

    TestCase {
        name: "CardFiles"
        when: windowShown

        property string cardId: ""
        property var openPages: []

        function init() {
            Fixture.clearOpenedLinks()
            if (cardId === "")
                cardId = Fixture.createCard("Карточка с файлами на странице")
            verify(cardId !== "")
        }
        function cleanup() {
            for (let i = 0; i < openPages.length; ++i) {
                if (openPages[i] && openPages[i].visible === true)
                    openPages[i].close()
            }
            openPages = []
        }

        function openCardPage() {
            const page = createTemporaryObject(Pages.card, pageArea, { page: { parameters: { id: cardId } } })
            verify(page)
            page.anchors.fill = pageArea
            tryCompare(page.pageState, "status", CardPageState.Ready, 15000)
            root.Window.window.requestActivate()
            return page
        }
        function filesBlock(page) {
            return findChild(page, "cardFiles")
        }
        function fileRows(page) {
            const block = filesBlock(page)
            const rows = []
            if (!block)
                return rows
            for (let i = 0; i < block.children.length; ++i) {
                if (block.children[i].objectName === "cardFileRow")
                    rows.push(block.children[i])
            }
            return rows
        }
        function rowNames(page) {
            return fileRows(page).map(function (r) { return r.modelData.name })
        }
        function rowNamed(page, name) {
            const rows = fileRows(page)
            for (let i = 0; i < rows.length; ++i) {
                if (rows[i].modelData.name === name)
                    return rows[i]
            }
            return null
        }
        function openFilesPanel(page) {
            mouseClick(findChild(page, "addFileTile"))
            let panel = null
            tryVerify(function () { panel = findChild(host, "attachmentsPanel"); return panel !== null && panel.visible }, 5000)
            tryCompare(panel.panelState, "status", CardAttachmentsState.Ready, 15000)
            // The dialog's opening animation ends before clicks reach it.
            wait(300)
            return panel
        }
        function closeFilesPanel(panel) {
            mouseClick(findChild(panel, "attachmentsCloseButton"))
            tryVerify(function () { return findChild(host, "attachmentsPanel") === null }, 5000)
        }
        function addThroughPanel(panel, name) {
            const before = panel.panelState.count
            const picker = panel.panelState.picker
            mouseClick(findChild(panel, "addAttachmentArea"))
            tryVerify(function () { return picker.waiting }, 5000)
            picker.accept(Fixture.fileUrl(name))
            panel.fileDialog.close()
            tryCompare(SnackBars, "text", "Файл добавлен: " + name, 15000)
            tryCompare(panel.panelState, "count", before + 1, 15000)
        }
        function deleteThroughPanel(panel, name) {
            const rows = panel.panelState.attachments
            let row = null
            for (let i = 0; i < rows.length; ++i) {
                if (rows[i].name === name)
                    row = rows[i]
            }
            verify(row, name)
            panel.confirmDelete(row)
            let dialog = null
            tryVerify(function () { dialog = findChild(host, "deleteAttachmentDialog"); return dialog !== null && dialog.visible })
            wait(200)
            mouseClick(findChild(dialog, "deleteAttachmentConfirm"))
            tryVerify(function () { return panel.panelState.attachmentById(row.id).id === undefined }, 15000)
        }

        function test_a_filesFollowThePanelAndOpen() {
            const page = openCardPage()
            const tile = findChild(page, "addFileTile")
            // No files: no "Файлы" and a plain tile.
            tryVerify(function () { const b = filesBlock(page); return b !== null && b.filesState.status === CardAttachmentsState.Ready }, 15000)
            verify(!filesBlock(page).shown)
            verify(!filesBlock(page).visible)
            verify(!tile.highlighted)

            // Two files added in the panel show on the page while the panel is still open.
            const panel = openFilesPanel(page)
            addThroughPanel(panel, "Книга.pdf")
            tryVerify(function () { return fileRows(page).length === 1 }, 15000)
            tryVerify(function () { return tile.highlighted }, 15000)
            addThroughPanel(panel, "archive.zip")
            tryVerify(function () { return fileRows(page).length === 2 }, 15000)
            closeFilesPanel(panel)

            // The provider's order, each with its size and a thumbnail.
            compare(rowNames(page), ["Книга.pdf", "archive.zip"])
            verify(filesBlock(page).visible)
            const pdfRow = rowNamed(page, "Книга.pdf")
            verify(findChild(pdfRow, "cardFileSize").text.indexOf("КБ") > 0, findChild(pdfRow, "cardFileSize").text)
            compare(findChild(rowNamed(page, "archive.zip"), "cardFileSize").text, "104 Б")
            tryVerify(function () { return findChild(pdfRow, "attachmentThumbnail").showsPage }, 15000)

            // A ZIP opens outside, through its signed address; no viewer opens.
            mouseClick(rowNamed(page, "archive.zip"))
            tryCompare(Fixture.openedLinks, "length", 1, 15000)
            verify(Fixture.openedLinks[0].indexOf("/storage/v1/object/sign/bookmark-files/") >= 0, Fixture.openedLinks[0])
            verify(findChild(host, "fileViewerPage") === null)

            // A PDF opens in the application's viewer.
            mouseClick(rowNamed(page, "Книга.pdf"))
            let viewer = null
            tryVerify(function () { viewer = findChild(host, "fileViewerPage"); return viewer !== null && viewer.visible }, 5000)
            openPages.push(viewer)
            compare(viewer.attachment.name, "Книга.pdf")
            tryCompare(viewer.viewerState, "status", FileViewerState.Ready, 15000)
            verify(findChild(viewer.contentItem, "pdfViewerPage") !== null)
            viewer.close()
            tryVerify(function () { return findChild(host, "fileViewerPage") === null }, 5000)
            compare(Fixture.openedLinks.length, 1)
        }

        function test_b_failedOpenShowsWhy() {
            const page = openCardPage()
            tryVerify(function () { return fileRows(page).length === 2 }, 15000)
            // The ZIP's stored file is gone (its row stays): there is nothing to sign.
            Fixture.removeStoredObject(rowNamed(page, "archive.zip").modelData.path)
            SnackBars.show("before")
            mouseClick(rowNamed(page, "archive.zip"))
            // The backend's "not found" has no sentence of its own: the fallback.
            tryCompare(SnackBars, "text", "Не удалось открыть.", 15000)
            compare(Fixture.openedLinks.length, 0)
            verify(findChild(host, "fileViewerPage") === null)
        }

        function test_c_deletedFilesLeaveThePage() {
            const page = openCardPage()
            const tile = findChild(page, "addFileTile")
            tryVerify(function () { return fileRows(page).length === 2 }, 15000)
            verify(tile.highlighted)
            const panel = openFilesPanel(page)
            deleteThroughPanel(panel, "archive.zip")
            tryVerify(function () { return fileRows(page).length === 1 }, 15000)
            compare(rowNames(page), ["Книга.pdf"])
            verify(tile.highlighted)
            deleteThroughPanel(panel, "Книга.pdf")
            tryVerify(function () { return !filesBlock(page).shown }, 15000)
            verify(!tile.highlighted)
            closeFilesPanel(panel)
        }

        function test_y_screenshots() {
            if (Fixture.shotsDir === "")
                skip("no TAVRIN_SHOTS folder")
            let page = openCardPage()
            const panel = openFilesPanel(page)
            const files = ["Книга.pdf", "photo.PNG", "table.csv", "archive.zip",
                           "Отчёт о проделанной работе за третий квартал и планы на следующий год.txt"]
            for (let i = 0; i < files.length; ++i)
                addThroughPanel(panel, files[i])
            closeFilesPanel(panel)
            page.destroy()
            const widths = [900, 360]
            for (let d = 0; d < 2; ++d) {
                Fixture.setDark(d === 1)
                for (let w = 0; w < widths.length; ++w) {
                    root.width = widths[w]
                    page = openCardPage()
                    tryVerify(function () { return fileRows(page).length === files.length }, 15000)
                    tryVerify(function () {
                        return fileRows(page).filter(function (r) {
                            const t = findChild(r, "attachmentThumbnail")
                            return t.showsPage || t.showsPicture
                        }).length >= 2
                    }, 15000)
                    // The files block in view.
                    const view = findChild(page, "cardDetailView")
                    const block = filesBlock(page)
                    view.contentY = Math.max(0, Math.min(block.mapToItem(view.contentItem, 0, 0).y - 16,
                                                         view.contentHeight - view.height))
                    wait(400)
                    grabImage(root).save(Fixture.shotsDir + "/card-files-" + (d === 1 ? "dark" : "light") + "-"
                                         + widths[w] + ".png")
                    page.destroy()
                }
            }
            Fixture.setDark(false)
            root.width = 900
            const cleanupPage = openCardPage()
            const cleanupPanel = openFilesPanel(cleanupPage)
            for (let j = 0; j < files.length; ++j)
                deleteThroughPanel(cleanupPanel, files[j])
            closeFilesPanel(cleanupPanel)
        }
    }
}
