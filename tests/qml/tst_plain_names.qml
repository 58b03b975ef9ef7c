import QtQuick
import QtQuick.Controls
import QtTest
import Tavrin.Theme
import Tavrin.Common
import Tavrin.Cards

// Names other people chose are drawn as they are written: a collection called with markup in the
// editor's collection menu and in a drop-down neither crashes the view (it did, inside the
// toolkit's rich-text label) nor turns into a picture.
Item {
    id: root
    width: 480
    height: 480

    readonly property string markupName: "Фото <img src=\"x.png\" width=\"8\" height=\"8\"> <b>жирно</b>"

    Component {
        id: pickerComponent
        CollectionPicker {
            width: 300
            collections: [{ id: "", name: "Без коллекции" }, { id: "1", name: root.markupName }]
            currentIndex: 1
        }
    }
    Component {
        id: comboComponent
        AppComboBox {
            width: 300
            model: ["Читатель", root.markupName]
        }
    }

    TestCase {
        name: "PlainNames"
        when: windowShown

        function shownTexts(item, found) {
            for (let i = 0; i < item.children.length; ++i) {
                const child = item.children[i]
                if (child.textFormat !== undefined && child.text === root.markupName)
                    found.push(child)
                shownTexts(child, found)
            }
            return found
        }

        function test_collectionMenu() {
            const picker = createTemporaryObject(pickerComponent, root)
            compare(findChild(picker, "collectionPickerText").text, root.markupName)
            mouseClick(findChild(picker, "collectionPickerArea"))
            const menu = findChild(picker, "collectionMenu")
            tryCompare(menu, "opened", true)
            wait(50)
            let option = null
            for (let i = 0; i < menu.count; ++i) {
                const item = menu.itemAt(i)
                if (item && item.objectName === "collectionOption" && item.text === root.markupName)
                    option = item
            }
            verify(option !== null)
            compare(option.contentItem.textFormat, Text.PlainText)
            compare(option.contentItem.text, root.markupName)
            menu.close()
        }

        function test_dropDown() {
            const box = createTemporaryObject(comboComponent, root)
            box.popup.open()
            tryCompare(box.popup, "opened", true)
            wait(50)
            const texts = shownTexts(box.popup.contentItem, [])
            verify(texts.length > 0)
            for (let i = 0; i < texts.length; ++i)
                compare(texts[i].textFormat, Text.PlainText)
            box.popup.close()
        }
    }
}
