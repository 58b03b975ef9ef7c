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
    Component { id: sourceComponent; PlainTextSource {} }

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

        function test_plainTextForms() {
            const json = createTemporaryObject(sourceComponent, root, { bytes: ContentFixtures.json(), form: PlainTextSource.Json })
            compare(json.text, '{\n  "b": 1,\n  "a": {\n    "c": [\n      true,\n      null\n    ]\n  }\n}')
            const view = createTemporaryObject(textComponent, root, { text: json.text })
            const text = findChild(view, "plainText")
            verify(findChild(view, "plainTextFlickable").visible)
            compare(text.text, json.text)
            compare(text.font.family, "monospace")
        }

        function test_emptyAndUnreadableText() {
            const empty = createTemporaryObject(textComponent, root, { text: "" })
            compare(findChild(empty, "viewerMessage").text, "(пусто)")
            verify(!findChild(empty, "plainTextFlickable").visible)
            const binary = createTemporaryObject(sourceComponent, root, { bytes: ContentFixtures.binary() })
            const refused = createTemporaryObject(textComponent, root, { text: binary.text, errorText: binary.errorText })
            compare(findChild(refused, "viewerMessage").text, "Не удалось прочитать файл как текст.")
        }

        function test_longLineScrollsSideways() {
            const source = createTemporaryObject(sourceComponent, root, { bytes: ContentFixtures.longLine() })
            const view = createTemporaryObject(textComponent, root, { text: source.text })
            const flick = findChild(view, "plainTextFlickable")
            verify(flick.contentWidth > 10 * view.width)
            compare(findChild(view, "plainText").lineCount, 1)
            flick.contentX = flick.contentWidth - flick.width
            verify(flick.atXEnd)
        }
    }
}
