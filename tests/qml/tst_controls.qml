import QtQuick
import QtTest
import Tavrin.Theme
import Tavrin.Common

Item {
    id: root
    width: 480
    height: 480

    Component { id: filledComponent; FilledButton { text: "Сохранить" } }
    Component { id: fieldComponent; AppTextField { width: 300; label: "Название" } }
    Component { id: areaComponent; AppTextArea { width: 300; label: "Описание"; minimumLines: 2; maximumLines: 4 } }
    Component { id: switchComponent; AppSwitch { text: "Архивировать" } }
    Component { id: chipComponent; AppChip { text: "Ссылки"; checkable: true } }
    Component { id: rowComponent; ListRow { width: 300; headline: "Избранное"; leadingIconName: "star" } }
    Component { id: iconButtonComponent; IconButton { iconName: "edit"; iconSize: 18; width: 34; height: 34 } }
    Component { id: layerComponent; Rectangle { width: 40; height: 40; StateLayer { objectName: "layer" } } }

    Component {
        id: formComponent
        Column {
            AppTextField { objectName: "before"; width: 300; label: "Название" }
            AppTextArea { objectName: "area"; width: 300; label: "Описание" }
            AppTextField { objectName: "after"; width: 300; label: "Ссылка" }
        }
    }

    SignalSpy { id: clickSpy; signalName: "clicked" }

    TestCase {
        name: "Controls"
        when: windowShown

        function init() {
            clickSpy.clear()
        }

        // Buttons keep the label as written: the toolkit's Material 2 upper-cases it.
        function test_buttonLabelsKeepTheirCase() {
            const button = createTemporaryObject(filledComponent, root)
            const labels = []
            function collect(item) {
                for (let i = 0; i < item.children.length; ++i) {
                    const child = item.children[i]
                    if (child.text !== undefined && child.font !== undefined && child.text === "Сохранить")
                        labels.push(child)
                    collect(child)
                }
            }
            collect(button.contentItem)
            compare(labels.length, 1)
            compare(labels[0].font.capitalization, Font.MixedCase)
            compare(labels[0].color, Theme.onPrimary)
        }

        function test_buttonClicksUnlessBusyOrDisabled_data() {
            return [
                { tag: "enabled", busy: false, enabled: true, clicks: 1 },
                { tag: "busy", busy: true, enabled: true, clicks: 0 },
                { tag: "disabled", busy: false, enabled: false, clicks: 0 },
            ]
        }
        function test_buttonClicksUnlessBusyOrDisabled(data) {
            const button = createTemporaryObject(filledComponent, root, { busy: data.busy, enabled: data.enabled })
            clickSpy.target = button
            mouseClick(button)
            button.forceActiveFocus()
            keyClick(Qt.Key_Space)
            keyClick(Qt.Key_Return)
            compare(clickSpy.count, data.clicks * 3)
        }

        function test_textFieldLabelFloatsAndErrorLineIsReserved() {
            const field = createTemporaryObject(fieldComponent, root)
            const heightBefore = field.implicitHeight
            field.errorText = "Введите название"
            compare(field.implicitHeight, heightBefore, "an error of one line must not move the form")
            field.errorText = ""
            // The label rests inside while the field is empty and unfocused; typing keeps it visible above.
            mouseClick(field)
            verify(field.input.activeFocus)
            keyClick(Qt.Key_A)
            compare(field.text, "a")
            field.input.focus = false
            verify(!field.input.activeFocus)
            compare(field.text, "a")
        }

        function test_textFieldAcceptAndTrailingAction() {
            const field = createTemporaryObject(fieldComponent, root, { trailingIconName: "close" })
            let acceptCount = 0
            let trailingCount = 0
            field.accepted.connect(function () { ++acceptCount })
            field.trailingClicked.connect(function () { ++trailingCount; field.text = "" })
            field.forceActiveFocus()
            keyClick(Qt.Key_B)
            keyClick(Qt.Key_Return)
            compare(acceptCount, 1)
            mouseClick(field, field.width - 24, 28)
            compare(trailingCount, 1)
            compare(field.text, "")
        }

        function test_textAreaGrowsThenScrolls() {
            const area = createTemporaryObject(areaComponent, root)
            const emptyHeight = area.implicitHeight
            area.text = "1\n2\n3"
            verify(area.implicitHeight > emptyHeight)
            const threeLines = area.implicitHeight
            area.text = "1\n2\n3\n4\n5\n6\n7\n8"
            verify(area.implicitHeight > threeLines)
            const capped = area.implicitHeight
            area.text += "\n9\n10\n11"
            compare(area.implicitHeight, capped)
        }

        // Tab in a multi-line field moves the focus on, Shift+Tab back; no tab is typed.
        function test_tabLeavesTheTextArea_data() {
            return [
                { tag: "Tab", key: Qt.Key_Tab, modifiers: Qt.NoModifier, target: "afterInput" },
                { tag: "Shift+Tab", key: Qt.Key_Backtab, modifiers: Qt.ShiftModifier, target: "beforeInput" },
            ]
        }
        function test_tabLeavesTheTextArea(data) {
            const form = createTemporaryObject(formComponent, root)
            root.Window.window.requestActivate()
            tryCompare(root.Window.window, "active", true)
            const area = findChild(form, "areaInput")
            area.forceActiveFocus()
            area.text = "строка"
            area.cursorPosition = area.length
            keyClick(data.key, data.modifiers)
            compare(area.text, "строка")
            verify(findChild(form, data.target).activeFocus, data.tag + " moves to " + data.target)
            // And into the area from its neighbour the same way.
            keyClick(data.key === Qt.Key_Tab ? Qt.Key_Backtab : Qt.Key_Tab,
                     data.key === Qt.Key_Tab ? Qt.ShiftModifier : Qt.NoModifier)
            verify(area.activeFocus)
        }

        function test_switchAndChipToggle() {
            const sw = createTemporaryObject(switchComponent, root)
            verify(!sw.checked)
            mouseClick(sw)
            verify(sw.checked)
            sw.forceActiveFocus()
            keyClick(Qt.Key_Space)
            verify(!sw.checked)

            const chip = createTemporaryObject(chipComponent, root)
            mouseClick(chip)
            verify(chip.checked)
            mouseClick(chip)
            verify(!chip.checked)
        }

        function test_listRowClicksByMouseAndKey() {
            const row = createTemporaryObject(rowComponent, root)
            clickSpy.target = row
            mouseClick(row)
            row.forceActiveFocus()
            keyClick(Qt.Key_Return)
            compare(clickSpy.count, 2)
        }

        function test_stateLayerOpacities() {
            const item = createTemporaryObject(layerComponent, root)
            const layer = findChild(item, "layer")
            compare(layer.opacity, 0)
            layer.hovered = true
            tryCompare(layer, "opacity", 0.08)
            layer.pressed = true
            tryCompare(layer, "opacity", 0.12)
        }

        // The toolkit's highlight ignores our theme (a light square on a dark tile); ours is a
        // round layer in the icon's colour, clear until touched.
        function test_iconButtonHighlightIsOurs() {
            const button = createTemporaryObject(iconButtonComponent, root)
            const layer = button.background
            verify(layer.tint !== undefined)
            compare(layer.radius, 17)
            compare(layer.color, button.iconColor)
            compare(layer.opacity, 0)
            mousePress(button, 17, 17)
            tryCompare(layer, "opacity", 0.12)
            mouseRelease(button, 17, 17)
        }
    }
}
