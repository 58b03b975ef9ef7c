import QtQuick
import QtQuick.Controls
import QtTest
import Tavrin.Theme
import Tavrin.Common
import Tavrin.App
import Tavrin.CardsCore

Item {
    id: root
    width: 400
    height: 400

    Component {
        id: rootComponent
        AppRoot { visible: true }
    }

    Component {
        id: probeComponent
        Item {
            signal finished(var result)
            implicitHeight: 200
        }
    }

    Component {
        id: fieldProbeComponent
        Item {
            signal finished(var result)
            implicitHeight: 200
            TextField { objectName: "probeField"; width: 100 }
        }
    }

    Component {
        id: opener
        TextInput { objectName: "opener"; width: 100; height: 20 }
    }

    TestCase {
        name: "AppRoot"
        when: windowShown

        function test_titleAndStoredTheme() {
            const window = createTemporaryObject(rootComponent, root)
            verify(window)
            compare(window.title, "Tavrin")
            // dark mode and accent #EC4899 were stored before start
            verify(Theme.dark)
            compare(Theme.accent.index, 2)
            tryCompare(window, "color", Theme.background)
            verify(Theme.surface.hslLightness < 0.2)
        }

        function test_snackBarShowsAndRunsItsAction() {
            const window = createTemporaryObject(rootComponent, root)
            let undone = 0
            SnackBars.showWithAction("Карточка перемещена в корзину", "Отменить", function () { undone++ })
            const bar = findChild(window.contentItem, "snackBarHost").bar
            tryCompare(bar, "opacity", 1)
            compare(findChild(bar, "snackBarText").text, "Карточка перемещена в корзину")
            const action = findChild(bar, "snackBarAction")
            verify(action.visible)
            mouseClick(action)
            compare(undone, 1)
            tryCompare(bar, "visible", false)
        }

        // A message told while a dialog or sheet is open is drawn above it and its scrim; its
        // action takes the click without closing the dialog, and the keyboard stays with the
        // dialog (Esc closes it).
        function test_snackBarAboveDialogsAndSheets_data() {
            return [
                { tag: "bottom sheet", width: 500 },
                { tag: "dialog", width: 900 },
            ]
        }
        function test_snackBarAboveDialogsAndSheets(data) {
            const window = createTemporaryObject(rootComponent, root, { width: data.width, height: 600,
                                                                        minimumWidth: 300 })
            tryCompare(window, "width", data.width)
            window.requestActivate()
            const container = Dialogs.openAdaptive(fieldProbeComponent, {}, function () {})
            tryCompare(container, "opened", true)
            let undone = 0
            SnackBars.showWithAction("Ссылка скопирована", "Отменить", function () { undone++ }, 60000)
            const bar = findChild(window.contentItem, "snackBarHost").bar
            tryCompare(bar, "opacity", 1)
            wait(250)
            const corner = bar.mapToItem(window.contentItem, 6, bar.height / 2)
            const image = grabImage(window.contentItem)
            const pixel = image.pixel(Math.round(corner.x), Math.round(corner.y))
            verify(Qt.colorEqual(pixel, Theme.inverseSurface), "the snack bar is drawn as " + pixel)
            mouseClick(findChild(bar, "snackBarAction"))
            compare(undone, 1)
            verify(container.opened)
            tryCompare(bar, "opacity", 0)
            keyClick(Qt.Key_Escape)
            tryCompare(container, "opened", false)
        }

        // A refresh of all previews shows its progress wherever it was started, also when no
        // editor or dialog was opened before it (the bookmark import starts one, too).
        function test_previewRefreshShowsItsProgress() {
            const window = createTemporaryObject(rootComponent, root, { width: 900 })
            PreviewRefresh.runStarted()
            let dialog = null
            tryVerify(function () { dialog = findChild(window.contentItem.Overlay.overlay, "previewRefreshDialog"); return dialog !== null })
            verify(findChild(dialog, "cancelPreviewRefresh").visible)
            mouseClick(findChild(dialog, "backgroundPreviewRefresh"))
            tryVerify(function () { return findChild(window.contentItem.Overlay.overlay, "previewRefreshDialog") === null })
        }

        function test_dialogOrSheetByWidth_data() {
            return [
                { tag: "600 opens a bottom sheet", width: 600, sheet: true },
                { tag: "601 opens a dialog", width: 601, sheet: false },
            ]
        }

        function test_dialogOrSheetByWidth(data) {
            const window = createTemporaryObject(rootComponent, root, { width: data.width, minimumWidth: 300 })
            tryCompare(window, "width", data.width)
            let result = "unset"
            const container = Dialogs.openAdaptive(probeComponent, {}, function (value) { result = value })
            verify(container)
            compare(container.hasOwnProperty("dragOffset"), data.sheet)
            tryCompare(container, "opened", true)
            container.contentView.finished("done")
            tryVerify(function () { return result === "done" })
        }

        function test_escapeClosesWithFocusInAndBack_data() {
            return [
                { tag: "bottom sheet", width: 500 },
                { tag: "dialog", width: 900 },
            ]
        }

        function test_escapeClosesWithFocusInAndBack(data) {
            const window = createTemporaryObject(rootComponent, root, { width: data.width, minimumWidth: 300 })
            tryCompare(window, "width", data.width)
            window.requestActivate()
            tryCompare(window, "active", true)
            const before = opener.createObject(window.contentItem)
            before.forceActiveFocus()
            verify(before.activeFocus)
            let closedWith = "unset"
            const container = Dialogs.openAdaptive(fieldProbeComponent, {}, function (value) { closedWith = value })
            tryCompare(container, "opened", true)
            const field = findChild(container.contentView, "probeField")
            tryCompare(field, "activeFocus", true)
            // Keys go to the active window: the one under test.
            verify(window.active)
            keyClick(Qt.Key_Escape)
            tryVerify(function () { return closedWith === undefined })
            tryCompare(before, "activeFocus", true)
            before.destroy()
        }

        function test_editorOpenersCompleteWhenClosed() {
            const window = createTemporaryObject(rootComponent, root, { width: 900 })
            let cardClosed = false
            const editor = Editors.showCardEditor(null, function () { cardClosed = true })
            tryCompare(editor, "opened", true)
            mouseClick(findChild(editor.contentView, "closeButton"))
            tryVerify(function () { return cardClosed })

            let collection = "unset"
            const dialog = Editors.showCollectionEditDialog(null, function (value) { collection = value })
            tryCompare(dialog, "opened", true)
            mouseClick(findChild(dialog.contentView, "cancelCollection"))
            tryVerify(function () { return collection === null })
        }
    }
}
