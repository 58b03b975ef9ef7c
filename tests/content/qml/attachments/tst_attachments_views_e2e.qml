import QtQuick
import QtTest
import Tavrin.Theme
import Tavrin.Common
import Tavrin.ContentCore
import Tavrin.Content
import TavrinAttachmentsTest

Item {
    id: root
    width: 900
    height: 800

    Rectangle { anchors.fill: parent; color: Theme.background }
    DialogHost { id: host }

    Component {
        id: sidePanelComponent
        AttachmentsPanel {}
    }

    Component {
        id: panelComponent
        AttachmentsPanel { width: 520; cardId: Fixture.cardId }
    }

    TestCase {
        name: "Attachments"
        when: windowShown

        property var openPages: []

        function init() {
            Fixture.clearOpenedLinks()
        }
        // A failed check leaves no viewer over the window for the next test.
        function cleanup() {
            for (let i = 0; i < openPages.length; ++i) {
                if (openPages[i] && openPages[i].visible === true)
                    openPages[i].close()
            }
            // A closing viewer still takes clicks until its exit transition ends.
            for (let i = 0; i < openPages.length; ++i) {
                const page = openPages[i]
                tryVerify(function () { return !page || page.visible !== true }, 5000)
            }
            openPages = []
        }

        function openPanel() {
            const panel = createTemporaryObject(panelComponent, root)
            verify(panel)
            tryCompare(panel.panelState, "status", CardAttachmentsState.Ready, 15000)
            return panel
        }

        // Presses the add button and answers the file dialog with `name` (cancels without one).
        function pick(panel, name) {
            const picker = panel.panelState.picker
            mouseClick(findChild(panel, "addAttachmentArea"))
            tryVerify(function () { return picker.waiting }, 5000)
            verify(panel.fileDialog.visible)
            if (name)
                picker.accept(Fixture.fileUrl(name))
            else
                picker.cancel()
            panel.fileDialog.close()
        }

        function addFile(panel, name) {
            const before = panel.panelState.count
            pick(panel, name)
            tryCompare(SnackBars, "text", "Файл добавлен: " + name, 15000)
            tryCompare(panel.panelState, "count", before + 1, 15000)
            tryCompare(panel.panelState, "busy", false)
        }

        function rowNamed(panel, name) {
            const rows = panel.panelState.attachments
            for (let i = 0; i < rows.length; ++i) {
                if (rows[i].name === name)
                    return rows[i]
            }
            return null
        }

        function removeAll(panel) {
            const rows = panel.panelState.attachments
            for (let i = 0; i < rows.length; ++i)
                panel.panelState.deleteAttachment(rows[i].id)
            tryCompare(panel.panelState, "count", 0, 15000)
        }

        function openViewer(row) {
            const page = FileViewer.open(row)
            verify(page)
            openPages.push(page)
            tryVerify(function () { return page.viewerState.status !== FileViewerState.Loading }, 15000)
            return page
        }

        function test_a_emptyPanelAndCancelledPick() {
            const panel = openPanel()
            verify(findChild(panel, "attachmentsEmpty").visible)
            SnackBars.show("before")
            pick(panel, "")
            tryCompare(panel.panelState, "busy", false)
            compare(SnackBars.text, "before")
            compare(panel.panelState.count, 0)
            verify(findChild(panel, "attachmentsEmpty").visible)
        }

        function test_b_addShowsTheFilesWithThumbnails() {
            const panel = openPanel()
            // While a file is added the button shows progress and a second add is ignored.
            const picker = panel.panelState.picker
            mouseClick(findChild(panel, "addAttachmentArea"))
            tryVerify(function () { return picker.waiting })
            compare(panel.panelState.busy, true)
            verify(findChild(panel, "addAttachmentProgress").visible)
            verify(!findChild(panel, "addAttachmentArea").enabled)
            picker.accept(Fixture.fileUrl("Книга.pdf"))
            panel.fileDialog.close()
            // Still uploading: a second add asks for no file.
            panel.panelState.addAttachment()
            verify(!picker.waiting)
            tryCompare(SnackBars, "text", "Файл добавлен: Книга.pdf", 15000)
            tryCompare(panel.panelState, "count", 1, 15000)
            addFile(panel, "photo.PNG")

            const pdfRow = rowNamed(panel, "Книга.pdf")
            compare(pdfRow.mime, "application/pdf")
            compare(pdfRow.thumbnail, "pdf")
            compare(rowNamed(panel, "photo.PNG").thumbnail, "image")
            waitForRendering(panel)
            const thumbnails = []
            for (let i = 0; i < panel.panelState.count; ++i)
                thumbnails.push(findChild(panel, "attachmentThumbnail"))
            // Each row's thumbnail: the PDF's first page and the picture, not the icon tiles.
            tryVerify(function () {
                let page = false, picture = false
                const rows = panel.children
                return findAllThumbnails(panel).every(function (t) { return t.showsPage || t.showsPicture })
            }, 15000)
            const names = findAllNames(panel)
            compare(names, ["Книга.pdf", "photo.PNG"])
        }

        function findAll(item, objectName, out) {
            for (let i = 0; i < item.children.length; ++i) {
                const child = item.children[i]
                if (child.objectName === objectName)
                    out.push(child)
                findAll(child, objectName, out)
            }
            return out
        }
        function findAllThumbnails(panel) { return findAll(panel, "attachmentThumbnail", []) }
        function findAllNames(panel) { return findAll(panel, "attachmentName", []).map(function (t) { return t.text }) }

        function test_c_refusedFileShowsWhy() {
            const panel = openPanel()
            const before = panel.panelState.count
            pick(panel, "huge.pdf")
            tryCompare(SnackBars, "text", "Файл слишком большой: 25.0 МБ. Максимум — 25.0 МБ.", 15000)
            tryCompare(panel.panelState, "busy", false)
            compare(panel.panelState.count, before)
        }

        function test_d_openKinds() {
            const panel = openPanel()
            addFile(panel, "table.csv")
            addFile(panel, "archive.zip")
            addFile(panel, "nested.json")
            addFile(panel, "broken.json")
            addFile(panel, "notes.md")

            // The menu offers conversion for documents and pictures, not for an archive.
            verify(panel.panelState.canConvert(rowNamed(panel, "Книга.pdf").id))
            verify(!panel.panelState.canConvert(rowNamed(panel, "archive.zip").id))

            // A ZIP goes to the outside application through its signed address.
            panel.panelState.openAttachment(rowNamed(panel, "archive.zip").id)
            tryCompare(Fixture.openedLinks, "length", 1, 15000)
            verify(Fixture.openedLinks[0].indexOf("/storage/v1/object/sign/bookmark-files/") >= 0, Fixture.openedLinks[0])

            // Through the row's menu: "Открыть" on the CSV opens the viewer.
            const rows = findAll(panel, "attachmentRow", [])
            let csvRow = null
            for (let i = 0; i < rows.length; ++i) {
                if (rows[i].modelData.name === "table.csv")
                    csvRow = rows[i]
            }
            verify(csvRow)
            mouseClick(findChild(csvRow, "attachmentMenuButton"))
            const openItem = findChild(csvRow, "attachmentOpenItem")
            verify(openItem)
            tryVerify(function () { return openItem.visible })
            verify(findChild(csvRow, "attachmentConvertItem").visible)
            mouseClick(openItem)
            let page = null
            tryVerify(function () { page = findChild(host, "fileViewerPage"); return page !== null }, 5000)
            openPages.push(page)
            tryCompare(page.viewerState, "status", FileViewerState.Ready, 15000)
            compare(findChild(page.contentItem, "fileViewerTitle").text, "table.csv")
            tryVerify(function () { return findChild(page.contentItem, "plainTextFlickable") !== null })
            page.close()

            page = openViewer(rowNamed(panel, "nested.json"))
            const json = findChild(page.contentItem, "plainTextView")
            verify(json)
            tryCompare(json.document, "status", PlainTextDocument.Ready, 10000)
            compare(json.document.text(), '{\n  "a": {\n    "b": [\n      1,\n      2\n    ]\n  },\n  "c": "текст"\n}')
            page.close()

            page = openViewer(rowNamed(panel, "broken.json"))
            const broken = findChild(page.contentItem, "plainTextView")
            tryCompare(broken.document, "status", PlainTextDocument.Ready, 10000)
            compare(broken.document.text(), "{\"a\": 1,, }")
            page.close()

            page = openViewer(rowNamed(panel, "notes.md"))
            verify(findChild(page.contentItem, "markdownText").text.indexOf("Заголовок") >= 0)
            page.close()

            page = openViewer(rowNamed(panel, "photo.PNG"))
            compare(page.viewerState.status, FileViewerState.Ready)
            const picture = findChild(page.contentItem, "imagePicture")
            verify(picture)
            compare(picture.imageSize.width, 320)
            const zoomed = findChild(page.contentItem, "imageFileView")
            mouseClick(findChild(page.contentItem, "zoomInButton"))
            compare(zoomed.zoom, 1.5)
            mouseClick(findChild(page.contentItem, "zoomOutButton"))
            compare(zoomed.zoom, 1)
            mouseDoubleClickSequence(picture)
            compare(zoomed.zoom, 2)
            mouseClick(findChild(page.contentItem, "fileViewerBack"))
            tryVerify(function () { return page.visible !== true })

            page = openViewer(rowNamed(panel, "archive.zip"))
            compare(findChild(findChild(page.contentItem, "fileViewerContent").item, "viewerMessage").text,
                    "Этот тип файла нельзя открыть в приложении.")
            page.close()
        }

        function test_e_viewerShowsAMissingFilesFailure() {
            const page = openViewer({ id: "x", bookmarkId: Fixture.cardId, path: "nobody/none.txt", name: "none.txt",
                                      mime: "text/plain", size: 1 })
            compare(page.viewerState.status, FileViewerState.Failed)
            verify(page.viewerState.errorText.indexOf("Не удалось загрузить файл: ") === 0, page.viewerState.errorText)
            verify(findChild(page.contentItem, "fileViewerError").visible)
            page.close()
        }

        function test_f_deleteAsksFirst() {
            const panel = openPanel()
            const count = panel.panelState.count
            verify(count > 0)
            const name = panel.panelState.attachments[0].name
            panel.confirmDelete(panel.panelState.attachments[0])
            let dialog = null
            tryVerify(function () { dialog = findChild(host, "deleteAttachmentDialog"); return dialog !== null && dialog.visible })
            compare(findChild(dialog, "deleteAttachmentName").text, name)
            mouseClick(findChild(dialog, "deleteAttachmentCancel"))
            tryVerify(function () { return findChild(host, "deleteAttachmentDialog") === null })
            compare(panel.panelState.count, count)
            panel.confirmDelete(panel.panelState.attachments[0])
            tryVerify(function () { dialog = findChild(host, "deleteAttachmentDialog"); return dialog !== null && dialog.visible })
            mouseClick(findChild(dialog, "deleteAttachmentConfirm"))
            tryCompare(panel.panelState, "count", count - 1, 15000)
            verify(rowNamed(panel, name) === null)
        }

        function test_g_pdfViewerWithHighlights() {
            const panel = openPanel()
            if (!rowNamed(panel, "Книга.pdf"))
                addFile(panel, "Книга.pdf")
            const row = rowNamed(panel, "Книга.pdf")
            const page = openViewer(row)
            compare(page.viewerState.kind, FileViewerState.Pdf)
            let viewer = null
            tryVerify(function () { viewer = findChild(page.contentItem, "pdfViewerPage"); return viewer !== null })
            tryCompare(viewer.pdfState, "pageCount", 12, 10000)
            compare(findChild(viewer, "pdfTitle").text, "Книга.pdf")
            compare(findChild(viewer, "pdfPageBar").text, "Страница 1 из 12")
            tryVerify(function () { const p = findChild(viewer, "pdfPage"); return p && p.rendered }, 10000)
            // Fit to width first; the buttons, Ctrl+wheel and Ctrl +/- zoom, Ctrl+0 fits again.
            const pagesView = findChild(viewer, "pdfPages")
            compare(viewer.zoom, 1)
            compare(viewer.pageWidth, pagesView.width - 16)
            mouseClick(findChild(viewer, "pdfZoomIn"))
            compare(viewer.zoom, 1.25)
            verify(pagesView.contentWidth > pagesView.width)
            mouseWheel(pagesView, pagesView.width / 2, pagesView.height / 2, 0, 120, Qt.NoButton, Qt.ControlModifier)
            tryVerify(function () { return viewer.zoom > 1.5 })
            keyClick(Qt.Key_0, Qt.ControlModifier)
            compare(viewer.zoom, 1)
            keyClick(Qt.Key_Equal, Qt.ControlModifier)
            compare(viewer.zoom, 1.25)
            keyClick(Qt.Key_Minus, Qt.ControlModifier)
            compare(viewer.zoom, 1)
            for (let i = 0; i < 12; ++i)
                mouseClick(findChild(viewer, "pdfZoomIn"))
            compare(viewer.zoom, viewer.maxZoom)
            mouseClick(findChild(viewer, "pdfZoomFit"))
            compare(viewer.zoom, 1)
            pagesView.contentY = 0

            // Scrolled to the end, the last page is current; a move to the page before it keeps
            // that one current though the end of the column keeps it from the top of the view.
            pagesView.positionViewAtEnd()
            tryCompare(viewer.pdfState, "currentPage", 12)
            compare(findChild(viewer, "pdfPageBar").text, "Страница 12 из 12")
            viewer.goToPage(11, false)
            compare(viewer.pdfState.currentPage, 11)
            viewer.goToPage(12, false)
            compare(findChild(viewer, "pdfPageBar").text, "Страница 12 из 12")
            // A scroll of the user's own makes the page most in view current again.
            viewer.goToPage(11, false)
            pagesView.contentY -= 40
            tryCompare(viewer.pdfState, "currentPage", 11)
            pagesView.contentY = 0
            tryCompare(viewer.pdfState, "currentPage", 1)

            // A highlight on page 3.
            viewer.goToPage(3, false)
            tryCompare(viewer.pdfState, "currentPage", 3)
            compare(findChild(viewer, "pdfPageBar").text, "Страница 3 из 12")
            mouseClick(findChild(viewer, "pdfAddHighlightButton"))
            let editor = null
            tryVerify(function () { editor = findChild(host, "highlightEditor"); return editor !== null && editor.visible })
            compare(findChild(editor, "highlightEditorTitle").text, "Выделение · Страница 3")
            // Only spaces: the dialog stays.
            findChild(editor, "highlightTextField").text = "   "
            mouseClick(findChild(editor, "highlightSaveButton"))
            wait(50)
            verify(findChild(host, "highlightEditor") !== null)
            findChild(editor, "highlightTextField").text = "  Важная мысль  "
            findChild(editor, "highlightNoteField").text = "  проверить  "
            mouseClick(findChild(editor, "highlightColor_green"))
            compare(editor.color, "green")
            mouseClick(findChild(editor, "highlightSaveButton"))
            tryVerify(function () { return findChild(host, "highlightEditor") === null }, 15000)
            tryCompare(viewer.pdfState.highlights, "length", 1, 15000)
            compare(viewer.pdfState.highlights[0].text, "Важная мысль")
            compare(viewer.pdfState.highlights[0].subtitle, "Страница 3 · проверить")

            // Back to page 1, then a tap in the sheet jumps to page 3.
            viewer.goToPage(1, false)
            tryCompare(viewer.pdfState, "currentPage", 1)
            mouseClick(findChild(viewer, "pdfHighlightsButton"))
            let sheet = null
            tryVerify(function () { sheet = findChild(host, "highlightsSheet"); return sheet !== null && sheet.visible })
            compare(findChild(sheet, "highlightSubtitle").text, "Страница 3 · проверить")
            mouseClick(findChild(sheet, "highlightRowArea"))
            tryVerify(function () { return findChild(host, "highlightsSheet") === null })
            tryCompare(viewer.pdfState, "currentPage", 3, 5000)

            // Deleting the last one leaves the sheet empty.
            mouseClick(findChild(viewer, "pdfHighlightsButton"))
            tryVerify(function () { sheet = findChild(host, "highlightsSheet"); return sheet !== null && sheet.visible })
            mouseClick(findChild(sheet, "highlightDeleteButton"))
            tryVerify(function () { return findChild(sheet, "highlightsEmpty").visible }, 15000)
            mouseClick(findChild(sheet, "highlightsCloseButton"))
            tryVerify(function () { return findChild(host, "highlightsSheet") === null })
            page.close()
        }

        function test_h_failedHighlightSaveKeepsTheEditor() {
            const panel = openPanel()
            const row = rowNamed(panel, "Книга.pdf")
            verify(row)
            // The same file under a card that does not exist: the insert is refused.
            const stray = Object.assign({}, row)
            stray.bookmarkId = "00000000-0000-4000-8000-000000000000"
            const page = openViewer(stray)
            let viewer = null
            tryVerify(function () { viewer = findChild(page.contentItem, "pdfViewerPage"); return viewer !== null })
            tryCompare(viewer.pdfState, "pageCount", 12, 10000)
            mouseClick(findChild(viewer, "pdfAddHighlightButton"))
            let editor = null
            tryVerify(function () { editor = findChild(host, "highlightEditor"); return editor !== null && editor.visible })
            findChild(editor, "highlightTextField").text = "Не потерять"
            mouseClick(findChild(editor, "highlightSaveButton"))
            tryVerify(function () { return findChild(editor, "highlightEditorError").visible }, 15000)
            verify(editor.errorText.indexOf("Не удалось создать хайлайт: ") === 0, editor.errorText)
            compare(findChild(editor, "highlightTextField").text, "Не потерять")
            mouseClick(findChild(editor, "highlightCancelButton"))
            tryVerify(function () { return findChild(host, "highlightEditor") === null })
            page.close()
        }

        // Opens the chooser for the file called `name` through its menu.
        function openChooser(panel, name) {
            let fileRow = null
            const rows = findAll(panel, "attachmentRow", [])
            for (let i = 0; i < rows.length; ++i) {
                if (rows[i].modelData.name === name)
                    fileRow = rows[i]
            }
            verify(fileRow, name)
            findChild(fileRow, "attachmentMenu").open()
            const item = findChild(fileRow, "attachmentConvertItem")
            tryVerify(function () { return item.visible })
            // The menu's opening transition ends before the click.
            wait(300)
            mouseClick(item)
            let chooser = null
            tryVerify(function () { chooser = findChild(host, "conversionChooser"); return chooser !== null && chooser.visible }, 5000)
            return chooser
        }

        function chooserLabels(chooser) {
            const labels = []
            for (let i = 0; findChild(chooser, "conversionOption" + i) !== null; ++i)
                labels.push(findChild(chooser, "conversionOption" + i).headline)
            return labels
        }

        function test_i_conversion() {
            // Few rows, so that every menu opens inside the window.
            const panel = openPanel()
            removeAll(panel)
            tryCompare(panel.panelState, "busy", false)
            waitForRendering(panel)
            addFile(panel, "photo.PNG")
            addFile(panel, "Книга.pdf")
            let count = panel.panelState.count

            // A picture: re-encoded here; PNG is not offered for a PNG.
            let chooser = openChooser(panel, "photo.PNG")
            compare(chooserLabels(chooser), ["JPG", "GIF", "BMP"])
            mouseClick(findChild(chooser, "conversionOption1"))
            tryCompare(SnackBars, "text", "Создан photo.gif", 15000)
            tryCompare(panel.panelState, "count", ++count, 15000)
            tryCompare(panel.panelState, "busy", false)
            const gif = rowNamed(panel, "photo.gif")
            compare(gif.mime, "image/gif")
            verify(gif.size > 0)
            compare(Fixture.conversionRequests(), 0)

            // Dismissing the chooser changes nothing.
            SnackBars.show("before")
            chooser = openChooser(panel, "photo.PNG")
            keyClick(Qt.Key_Escape)
            tryVerify(function () { return findChild(host, "conversionChooser") === null })
            compare(panel.panelState.busy, false)
            compare(panel.panelState.count, count)
            compare(SnackBars.text, "before")

            // A PDF: the converter service is asked for its text.
            chooser = openChooser(panel, "Книга.pdf")
            compare(chooserLabels(chooser), ["Текст (TXT)", "Картинки страниц (ZIP)"])
            mouseClick(findChild(chooser, "conversionOption0"))
            tryCompare(SnackBars, "text", "Создан Книга.txt", 15000)
            tryCompare(panel.panelState, "count", ++count, 15000)
            compare(rowNamed(panel, "Книга.txt").mime, "text/plain")
            compare(Fixture.conversionRequests(), 1)

            // Two at once: busy until both have ended, not when the first does.
            Fixture.answerConversions(200, 2500)
            panel.panelState.convertAttachment(rowNamed(panel, "Книга.pdf").id, 1)
            panel.panelState.convertAttachment(rowNamed(panel, "photo.PNG").id, 2)
            compare(panel.panelState.busy, true)
            tryCompare(SnackBars, "text", "Создан photo.bmp", 15000)
            compare(panel.panelState.busy, true)
            verify(!findChild(panel, "addAttachmentArea").enabled)
            tryCompare(SnackBars, "text", "Создан Книга_страницы.zip", 15000)
            tryCompare(panel.panelState, "busy", false)
            tryCompare(panel.panelState, "count", count + 2, 15000)
            count += 2
            compare(rowNamed(panel, "Книга_страницы.zip").mime, "application/zip")

            // The service failing, and a result over the attachment limit, store nothing.
            Fixture.answerConversions(500, 0)
            panel.panelState.convertAttachment(rowNamed(panel, "Книга.pdf").id, 0)
            tryCompare(SnackBars, "text", "Сервер конвертации вернул 500", 15000)
            Fixture.answerConversions(200, 0, 26214401)
            panel.panelState.convertAttachment(rowNamed(panel, "Книга.pdf").id, 0)
            tryCompare(SnackBars, "text", "Результат конвертации слишком большой: 25.0 МБ. Максимум — 25.0 МБ.", 15000)
            tryCompare(panel.panelState, "busy", false)
            wait(300)
            compare(panel.panelState.count, count)
            Fixture.answerConversions(200, 0)
        }

        // Only with TAVRIN_SHOTS: the panel with several kinds, the image viewer and the PDF viewer
        // with its highlights sheet, light and dark, 900 and 360 wide.
        function test_y_screenshots() {
            if (Fixture.shotsDir === "")
                skip("no TAVRIN_SHOTS folder")
            const probe = openPanel()
            const files = ["Книга.pdf", "photo.PNG", "table.csv", "archive.zip", "nested.json", "notes.md",
                           "server.log.txt", "export.json"]
            for (let i = 0; i < files.length; ++i) {
                if (!rowNamed(probe, files[i]))
                    addFile(probe, files[i])
            }
            const pdfRow = rowNamed(probe, "Книга.pdf")
            const imageRow = rowNamed(probe, "photo.PNG")
            const logRow = rowNamed(probe, "server.log.txt")
            const jsonRow = rowNamed(probe, "export.json")
            probe.destroy()
            const widths = [900, 360]
            for (let d = 0; d < 2; ++d) {
                Fixture.setDark(d === 1)
                const theme = d === 1 ? "dark" : "light"
                for (let w = 0; w < widths.length; ++w) {
                    root.width = widths[w]
                    root.height = widths[w] === 360 ? 640 : 800
                    const suffix = theme + "-" + widths[w]
                    const container = Dialogs.openAdaptive(sidePanelComponent, { cardId: Fixture.cardId }, null)
                    let panel = null
                    tryVerify(function () { panel = findChild(host, "attachmentsPanel"); return panel !== null && panel.panelState.count >= files.length }, 15000)
                    tryVerify(function () { return findAllThumbnails(panel).filter(function (t) { return t.showsPage || t.showsPicture }).length >= 2 }, 15000)
                    wait(400)
                    grabImage(root).save(Fixture.shotsDir + "/panel-" + suffix + ".png")
                    const chooser = openChooser(panel, "Книга.pdf")
                    wait(300)
                    grabImage(root).save(Fixture.shotsDir + "/chooser-" + suffix + ".png")
                    chooser.finished(undefined)
                    tryVerify(function () { return findChild(host, "conversionChooser") === null })
                    // Taller than the window: the panel scrolls to its last file.
                    const scroller = container.contentItem.objectName === "popupScroller"
                                     ? container.contentItem : findChild(container.contentItem, "popupScroller")
                    scroller.contentY = Math.max(0, scroller.contentHeight - scroller.height)
                    wait(200)
                    grabImage(root).save(Fixture.shotsDir + "/panel-end-" + suffix + ".png")
                    container.close()
                    tryVerify(function () { return findChild(host, "attachmentsPanel") === null })

                    // Large text and JSON: the first screen, a screen from the middle, the last
                    // page's end.
                    const texts = [["log", logRow], ["json", jsonRow]]
                    for (let t = 0; t < texts.length; ++t) {
                        const textPage = openViewer(texts[t][1])
                        const view = findChild(textPage.contentItem, "plainTextView")
                        tryCompare(view.document, "status", PlainTextDocument.Ready, 15000)
                        const list = findChild(view, "plainTextFlickable")
                        wait(300)
                        grabImage(root).save(Fixture.shotsDir + "/text-" + texts[t][0] + "-" + suffix + ".png")
                        list.contentY = list.contentHeight / 2
                        wait(300)
                        grabImage(root).save(Fixture.shotsDir + "/text-" + texts[t][0] + "-middle-" + suffix + ".png")
                        if (view.document.pageCount > 1)
                            mouseClick(findChild(view, "plainTextNextPage"))
                        list.positionViewAtEnd()
                        wait(300)
                        grabImage(root).save(Fixture.shotsDir + "/text-" + texts[t][0] + "-end-" + suffix + ".png")
                        textPage.close()
                        tryVerify(function () { return textPage.visible !== true })
                    }

                    let page = openViewer(imageRow)
                    wait(300)
                    grabImage(root).save(Fixture.shotsDir + "/image-" + suffix + ".png")
                    page.close()

                    page = openViewer(pdfRow)
                    let viewer = null
                    tryVerify(function () { viewer = findChild(page.contentItem, "pdfViewerPage"); return viewer !== null && viewer.pdfState.pageCount > 0 })
                    if (d === 0 && w === 0) {
                        viewer.goToPage(2, false)
                        viewer.pdfState.saveHighlight("Главная мысль второй страницы", "к обсуждению", "blue")
                    }
                    tryVerify(function () { return viewer.pdfState.highlights.length > 0 }, 15000)
                    wait(300)
                    grabImage(root).save(Fixture.shotsDir + "/pdf-" + suffix + ".png")
                    mouseClick(findChild(viewer, "pdfHighlightsButton"))
                    tryVerify(function () { const s = findChild(host, "highlightsSheet"); return s !== null && s.visible })
                    wait(400)
                    grabImage(root).save(Fixture.shotsDir + "/pdf-sheet-" + suffix + ".png")
                    findChild(host, "highlightsSheet").finished(undefined)
                    tryVerify(function () { return findChild(host, "highlightsSheet") === null })
                    mouseClick(findChild(viewer, "pdfAddHighlightButton"))
                    tryVerify(function () { const e = findChild(host, "highlightEditor"); return e !== null && e.visible })
                    wait(400)
                    grabImage(root).save(Fixture.shotsDir + "/pdf-editor-" + suffix + ".png")
                    findChild(host, "highlightEditor").finished(undefined)
                    tryVerify(function () { return findChild(host, "highlightEditor") === null })
                    page.close()
                }
            }
            Fixture.setDark(false)
            root.width = 900
            root.height = 800
        }

        function test_z_cleanUp() {
            removeAll(openPanel())
        }
    }
}
