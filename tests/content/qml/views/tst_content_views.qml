import QtQuick
import QtTest
import Tavrin.ContentCore
import Tavrin.Content
import TavrinContentTest

Item {
    id: root
    width: 600
    height: 500

    Component { id: fb2Component; Fb2View { width: root.width; height: root.height } }
    Component { id: textComponent; PlainTextView { width: root.width; height: root.height } }

    TestCase {
        name: "ContentViews"
        when: windowShown

        function test_fb2BookInWindows1251() {
            const view = createTemporaryObject(fb2Component, root, { bytes: ContentFixtures.windows1251Book() })
            tryCompare(view.book, "status", Fb2Document.Ready, 5000)
            compare(view.book.count, 4)
            compare(view.book.paragraph(0), "Глава")
            compare(view.book.paragraph(1), "Первый абзац")
            compare(view.book.paragraph(3), "Примечание")
            const list = findChild(view, "fb2List")
            verify(list.visible)
            tryVerify(function () { return list.count === 4 && list.contentItem.children.length > 0 })
            compare(findChild(view, "viewerMessage").parent.visible, false)
        }

        function test_brokenBookSaysSo_data() {
            return [
                { tag: "not well-formed", bytes: ContentFixtures.brokenBook() },
                { tag: "binary", bytes: ContentFixtures.binary() },
                { tag: "empty", bytes: "" },
            ]
        }
        function test_brokenBookSaysSo(data) {
            const view = createTemporaryObject(fb2Component, root, { bytes: data.bytes })
            tryCompare(view.book, "status", Fb2Document.Failed, 5000)
            const message = findChild(view, "viewerMessage")
            verify(message.parent.visible)
            compare(message.text, "Не удалось разобрать FB2.")
            verify(!findChild(view, "fb2List").visible)
        }

        function test_largeBookScrolls() {
            const view = createTemporaryObject(fb2Component, root, { bytes: ContentFixtures.largeBook() })
            tryCompare(view.book, "status", Fb2Document.Ready, 60000)
            verify(view.book.count > 100000)
            const list = findChild(view, "fb2List")
            list.positionViewAtEnd()
            tryVerify(function () { return list.itemAtIndex(list.count - 1) !== null }, 5000)
            compare(view.book.paragraph(view.book.count - 1).indexOf("Абзац большой книги"), 0)
        }

        function openText(bytes, form) {
            const view = createTemporaryObject(textComponent, root, { form: form, bytes: bytes })
            tryCompare(view.document, "status", PlainTextDocument.Ready, 10000)
            return view
        }

        function test_plainTextForms() {
            const view = openText(ContentFixtures.json(), PlainTextDocument.Json)
            compare(view.document.text(), '{\n  "b": 1,\n  "a": {\n    "c": [\n      true,\n      null\n    ]\n  }\n}')
            const list = findChild(view, "plainTextFlickable")
            verify(list.visible)
            compare(list.count, 9)
            tryVerify(function () { return list.itemAtIndex(8) !== null })
            const last = findChild(list.itemAtIndex(8), "plainTextRow")
            compare(last.text, "}")
            compare(last.font.family, "monospace")
            compare(findChild(list.itemAtIndex(3), "plainTextRow").text, '    "c": [')
        }

        function test_emptyAndUnreadableText() {
            const empty = openText("", PlainTextDocument.Text)
            compare(findChild(empty, "viewerMessage").text, "(пусто)")
            verify(!findChild(empty, "plainTextFlickable").visible)
            const refused = openText(ContentFixtures.binary(), PlainTextDocument.Text)
            compare(findChild(refused, "viewerMessage").text, "Не удалось прочитать файл как текст.")
            verify(!findChild(refused, "plainTextFlickable").visible)
        }

        function test_longLineScrollsSideways() {
            // A line of 10,000 characters: ten rows of 1,000, each scrolled sideways.
            const view = openText(ContentFixtures.longLine(), PlainTextDocument.Text)
            const flick = findChild(view, "plainTextFlickable")
            compare(flick.count, 10)
            tryVerify(function () { return flick.itemAtIndex(0) !== null })
            const first = findChild(flick.itemAtIndex(0), "plainTextRow")
            compare(first.lineCount, 1)
            verify(flick.contentWidth > 5 * view.width)
            verify(flick.contentWidth >= first.x + first.implicitWidth)
            flick.contentX = flick.contentWidth - flick.width
            verify(flick.atXEnd)
        }

        // The keys of a text viewer: to either end, a screen and a row at a time.
        function test_keysScrollTheText() {
            const view = openText(ContentFixtures.numberedLines(1000), PlainTextDocument.Text)
            const list = findChild(view, "plainTextFlickable")
            list.forceActiveFocus()
            verify(list.activeFocus)
            keyClick(Qt.Key_End)
            tryVerify(function () { return list.atYEnd })
            keyClick(Qt.Key_Home)
            tryVerify(function () { return list.atYBeginning })
            const start = list.contentY
            keyClick(Qt.Key_PageDown)
            verify(list.contentY - start > list.height / 2, "a screen down moved " + (list.contentY - start))
            const screen = list.contentY
            keyClick(Qt.Key_Down)
            compare(list.contentY - screen, list.rowHeight)
            keyClick(Qt.Key_Up)
            keyClick(Qt.Key_PageUp)
            compare(list.contentY, start)
            keyClick(Qt.Key_Up) // stays at the top
            compare(list.contentY, start)
        }

        function test_largeTextScrollsToItsEnd() {
            // About 20 MB of lines, the last one without a break: two pages of rows, and the
            // list reaches the last row of each.
            const view = openText(ContentFixtures.largeText(), PlainTextDocument.Text)
            const list = findChild(view, "plainTextFlickable")
            const document = view.document
            verify(document.count > 300000)
            compare(document.pageCount, 2)
            compare(list.count, 250000)
            const bar = findChild(view, "plainTextPageBar")
            verify(bar.visible)
            compare(bar.text.replace(/\u00a0/g, " "), "Строки 1–250 000 из " + Number(document.count).toLocaleString(Qt.locale("ru_RU"), "f", 0).replace(/\u00a0/g, " "))
            verify(!findChild(view, "plainTextPreviousPage").enabled)

            function lastRowInSight() {
                tryVerify(function () { return list.itemAtIndex(list.count - 1) !== null }, 5000)
                const last = findChild(list.itemAtIndex(list.count - 1), "plainTextRow")
                const bottom = last.mapToItem(list, 0, last.height).y
                verify(bottom <= list.height, "last row ends at " + bottom + " of " + list.height)
                return last.text
            }
            list.positionViewAtEnd()
            compare(lastRowInSight(), document.rowText(249999))

            mouseClick(findChild(view, "plainTextNextPage"))
            compare(document.page, 1)
            compare(list.count, document.count - 250000)
            tryVerify(function () { return list.itemAtIndex(0) !== null })
            compare(findChild(list.itemAtIndex(0), "plainTextRow").text, document.rowText(250000))
            verify(list.itemAtIndex(0).mapToItem(list, 0, 0).y >= 0)
            verify(!findChild(view, "plainTextNextPage").enabled)
            // Scrolled as far as it goes, as the scroll bar does: the file's last line.
            list.contentY = list.originY + list.contentHeight + list.bottomMargin - list.height
            verify(list.atYEnd)
            compare(lastRowInSight(), "последняя строка")

            mouseClick(findChild(view, "plainTextPreviousPage"))
            compare(document.page, 0)
            compare(lastRowInSight(), document.rowText(249999))
        }
    }
}
