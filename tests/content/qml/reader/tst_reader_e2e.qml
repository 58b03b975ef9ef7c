import QtQuick
import QtTest
import Tavrin.Common
import Tavrin.ContentCore
import Tavrin.Content
import TavrinReaderTest

Item {
    id: root
    width: 900
    height: 700

    DialogHost {}

    Component {
        id: readerComponent
        ReaderPage { width: root.width; height: root.height }
    }

    TestCase {
        name: "Reader"
        when: windowShown

        function init() {
            ReaderBackend.clearOpenedLinks()
        }

        function openReader(id) {
            const page = createTemporaryObject(readerComponent, root, { page: { parameters: { id: id } } })
            verify(page)
            tryVerify(function () { return page.readerState.status !== ReaderPageState.Waiting }, 15000)
            if (page.readerState.status === ReaderPageState.Ready)
                tryVerify(function () { return page.readerState.contentStatus !== ReaderPageState.Loading }, 15000)
            // The app bar's actions appear with the card: let them be laid out before a click.
            waitForRendering(page)
            return page
        }

        // Clicks the middle of `word` inside the article view.
        function tapWord(view, word) {
            const plain = view.getText(0, view.length)
            const at = plain.indexOf(word)
            verify(at >= 0, "the article shows " + word)
            const first = view.positionToRectangle(at)
            const last = view.positionToRectangle(at + word.length - 1)
            mouseClick(view, (first.x + last.x + last.width) / 2, first.y + first.height / 2)
        }

        function articleView(page) {
            const view = findChild(page, "articleView")
            verify(view)
            tryVerify(function () { return view.visible && view.length > 0 && view.height > 0 }, 5000)
            return view
        }

        function test_readsACardTheListDoesNotHold() {
            // Nothing loaded the card list: the reader reads the card itself.
            const page = openReader(ReaderBackend.articleId)
            compare(page.readerState.status, ReaderPageState.Ready)
            compare(page.readerState.contentStatus, ReaderPageState.Article)
            compare(findChild(page, "readerTitle").text, "Статья с архивом")
            compare(findChild(page, "articleTitle").text, "Статья с архивом")
            compare(findChild(page, "articleDomain").text, "example.test")
            const view = articleView(page)
            const plain = view.getText(0, view.length)
            verify(plain.indexOf("Первый абзац") >= 0, plain)
            verify(view.text.indexOf("alert") < 0 || view.text.indexOf("<script") < 0)
            verify(plain.indexOf("document.title") < 0)
            verify(!findChild(page, "readerProgress").visible)
        }

        function test_linkTapsGoThroughTheSchemeCheck_data() {
            return [
                { tag: "https opens outside", word: "на сайт", opened: ["https://example.test/web"], refused: false },
                { tag: "mailto opens outside", word: "автору", opened: ["mailto:author@example.test"], refused: false },
                { tag: "javascript refused", word: "ссылка скрипта", opened: [], refused: true },
                { tag: "file refused", word: "файл", opened: [], refused: true },
            ]
        }
        function test_linkTapsGoThroughTheSchemeCheck(data) {
            const page = openReader(ReaderBackend.articleId)
            const view = articleView(page)
            const failures = signalSpy.createObject(root, { target: page.readerState, signalName: "linkFailed" })
            tapWord(view, data.word)
            if (data.refused) {
                failures.wait(5000)
                compare(SnackBars.text, "Не удалось открыть ссылку")
            } else {
                tryCompare(ReaderBackend, "openedLinks", data.opened, 5000)
            }
            compare(ReaderBackend.openedLinks, data.opened)
            failures.destroy()
        }

        Component { id: signalSpy; SignalSpy {} }

        function test_themeToggleAndFontSizeMenu() {
            const page = openReader(ReaderBackend.articleId)
            const state = page.readerState
            compare(state.dark, false)
            compare(state.fontSize, 18)
            compare(Qt.colorEqual(page.background.color, "#FAFAFA"), true)

            mouseClick(findChild(page, "themeButton"))
            compare(state.dark, true)
            compare(Qt.colorEqual(page.background.color, "#1A1A2E"), true)
            compare(Qt.colorEqual(findChild(page, "articleTitle").color, "#E0E0E0"), true)

            mouseClick(findChild(page, "fontSizeButton"))
            const menu = findChild(page, "fontSizeMenu")
            tryCompare(menu, "opened", true)
            const item24 = findChild(menu.contentItem, "fontSize24")
            verify(item24)
            compare(item24.text, "24 px")
            verify(findChild(menu.contentItem, "fontSize18").font.bold)
            verify(!item24.font.bold)
            mouseClick(item24)
            tryCompare(menu, "opened", false)
            compare(state.fontSize, 24)
            compare(findChild(page, "articleTitle").font.pixelSize, 32)
            compare(findChild(page, "articleDomain").font.pixelSize, 20)
            compare(findChild(page, "articleView").font.pixelSize, 24)
            // Dark stays as it was.
            compare(state.dark, true)
            mouseClick(findChild(page, "themeButton"))
            compare(state.dark, false)
            compare(state.fontSize, 24)
        }

        function test_textOnlyCopy() {
            const page = openReader(ReaderBackend.textOnlyId)
            const view = articleView(page)
            const plain = view.getText(0, view.length)
            verify(plain.indexOf("Раздел") >= 0, plain)
            verify(plain.indexOf("Абзац & <текст>") >= 0, plain)
        }

        function test_noSavedText() {
            const page = openReader(ReaderBackend.emptyId)
            compare(page.readerState.contentStatus, ReaderPageState.NoText)
            const note = findChild(page, "noSavedText")
            tryCompare(note, "visible", true)
            compare(note.text, "Сохранённого текста нет")
            mouseClick(findChild(page, "openInBrowserButton"))
            tryCompare(ReaderBackend, "openedLinks", ["https://example.test/empty"], 5000)
        }

        function test_unknownCardSaysSoInsteadOfSpinning() {
            const page = openReader("00000000-0000-4000-8000-000000000000")
            compare(page.readerState.status, ReaderPageState.Failed)
            const error = findChild(page, "readerError")
            verify(error.visible)
            compare(error.text, "Карточка не найдена")
            verify(!findChild(page, "readerProgress").visible)
        }

        function test_savedCopyDialog() {
            const dialog = SavedCopy.open({ id: ReaderBackend.articleId, title: "", url: "https://example.test/articles/1" })
            verify(dialog)
            tryCompare(dialog, "opened", true)
            compare(findChild(dialog.contentItem, "savedCopyTitle").text, "Сохранённая копия")
            tryCompare(dialog.copyState, "status", SavedCopyPageState.Html, 15000)
            compare(findChild(dialog.contentItem, "savedCopyHeading").text, "https://example.test/articles/1")
            const view = findChild(dialog.contentItem, "savedHtmlView")
            tryVerify(function () { return view.visible && view.length > 0 && view.height > 0 }, 5000)
            tapWord(view, "на сайт")
            tryCompare(ReaderBackend, "openedLinks", ["https://example.test/web"], 5000)
            const closed = signalSpy.createObject(root, { target: dialog, signalName: "closed" })
            mouseClick(findChild(dialog.contentItem, "closeButton"))
            closed.wait(5000)
            // The dialog goes away once it has closed.
            tryVerify(function () { return !dialog || !dialog.visible })
            closed.destroy()
        }
    }
}
