import QtQuick
import QtTest
import Tavrin.Common

// Dialogs and sheets in a phone-sized window: content taller than the window scrolls to its last
// row, short content keeps its own height, and content with its own list is left to scroll it.
Item {
    id: root
    width: 360
    height: 640

    DialogHost { id: host }

    Component {
        id: tallList
        Column {
            property int rows: 40
            signal finished(var result)
            Repeater {
                model: parent.rows
                delegate: Rectangle {
                    required property int index
                    objectName: "row" + index
                    width: 300
                    height: 48
                    color: index % 2 ? "#ddd" : "#bbb"
                }
            }
        }
    }
    Component {
        id: tallForm
        Column {
            signal finished(var result)
            spacing: 24
            Repeater {
                model: 12
                delegate: AppTextField {
                    required property int index
                    objectName: "field" + index
                    width: 300
                    label: "Поле " + index
                }
            }
        }
    }
    Component {
        id: ownList
        Item {
            readonly property bool scrollsItself: true
            signal finished(var result)
            implicitHeight: 5000
        }
    }

    TestCase {
        name: "PopupScrolling"
        when: windowShown

        property var popup: null

        function cleanup() {
            if (popup)
                popup.close()
            tryVerify(() => !popup || !popup.visible)
            popup = null
        }

        function openIn(component, properties, asSheet) {
            popup = host.open(component, properties, null, asSheet)
            tryCompare(popup, "opened", true)
            return popup
        }

        // A dialog's content item is the scroller; a sheet's holds it under the drag handle.
        function scrollerOf(container) {
            const item = container.contentItem
            return item.objectName === "popupScroller" ? item : findChild(item, "popupScroller")
        }

        function containerRect(container) {
            const topLeft = container.contentItem.mapToItem(root, 0, 0)
            return { top: topLeft.y, bottom: topLeft.y + container.contentItem.height }
        }

        function test_tallContentScrollsToItsLastRow_data() {
            return [
                { tag: "dialog", asSheet: false },
                { tag: "sheet", asSheet: true },
            ]
        }
        function test_tallContentScrollsToItsLastRow(data) {
            const container = openIn(tallList, { rows: 40 }, data.asSheet)
            verify(container.height <= root.height, "the container fits the window")
            const scroller = scrollerOf(container)
            verify(scroller.interactive)
            const last = findChild(container.contentItem, "row39")
            const rect = containerRect(container)
            verify(last.mapToItem(root, 0, 0).y > rect.bottom, "the last row starts out of view")
            // The wheel, as a user scrolls.
            for (let i = 0; i < 80 && !scroller.atYEnd; ++i) {
                mouseWheel(scroller, scroller.width / 2, scroller.height / 2, 0, -120)
                wait(20)
            }
            tryVerify(() => scroller.atYEnd, 3000)
            tryVerify(() => !scroller.moving)
            const lastTop = last.mapToItem(root, 0, 0).y
            verify(lastTop >= rect.top && lastTop + last.height <= rect.bottom + 0.5,
                   "the last row is inside the container: " + lastTop + " in " + rect.top + ".." + rect.bottom)
        }

        function test_shortContentKeepsItsHeight_data() {
            return [
                { tag: "dialog", asSheet: false },
                { tag: "sheet", asSheet: true },
            ]
        }
        function test_shortContentKeepsItsHeight(data) {
            const container = openIn(tallList, { rows: 3 }, data.asSheet)
            const scroller = scrollerOf(container)
            verify(!scroller.interactive)
            compare(scroller.height, 3 * 48)
            compare(container.contentView.height, 3 * 48)
        }

        // The field the keyboard reaches below the fold comes into view.
        function test_focusedFieldIsBroughtIntoView() {
            root.Window.window.requestActivate()
            tryCompare(root.Window.window, "active", true)
            const container = openIn(tallForm, {}, false)
            const scroller = scrollerOf(container)
            verify(scroller.interactive)
            const field = findChild(container.contentItem, "field11")
            field.forceActiveFocus()
            const rect = containerRect(container)
            tryVerify(() => {
                const top = field.mapToItem(root, 0, 0).y
                return top >= rect.top && top + field.height <= rect.bottom + 0.5
            })
            findChild(container.contentItem, "field0").forceActiveFocus()
            tryCompare(scroller, "contentY", 0)
        }

        function test_contentWithItsOwnListGetsTheRoom() {
            const container = openIn(ownList, {}, false)
            const scroller = scrollerOf(container)
            verify(!scroller.interactive)
            verify(container.height <= root.height)
            compare(container.contentView.height, scroller.height)
        }
    }
}
