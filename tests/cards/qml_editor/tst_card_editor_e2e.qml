import QtQuick
import QtQuick.Controls
import QtTest
import Tavrin.Common
import Tavrin.AppCore
import Tavrin.CardsCore
import Tavrin.Cards
import Tavrin.App
import TavrinEditorTest

Item {
    id: root
    width: 1000
    height: 800

    property var lastEditor: null
    property bool editorClosed: false

    function openEditor(card, onClosed) {
        root.editorClosed = false
        root.lastEditor = Editors.showCardEditor(card, function () {
            root.editorClosed = true
            if (onClosed)
                onClosed()
        })
    }

    Component {
        id: listPageComponent
        CardListPage {
            width: root.width
            height: root.height
            openCardEditor: function (card, onClosed) { root.openEditor(card, onClosed) }
        }
    }
    Component {
        id: cardPageComponent
        CardPage {
            width: root.width
            height: root.height
            openCardEditor: function (card, onClosed) { root.openEditor(card, onClosed) }
        }
    }
    DialogHost {}

    TestCase {
        name: "CardEditor"
        when: windowShown

        // Dialog contents belong to the dialog host, menus to their buttons; both show in the
        // window's overlay.
        function overlayChild(name) {
            return findChild(root, name) || findChild(root.Overlay.overlay, name)
        }

        function openListPage() {
            root.lastEditor = null
            const page = createTemporaryObject(listPageComponent, root, { page: { section: "all" } })
            tryVerify(function () { return page.listState.started }, 2000)
            tryCompare(page.listState, "status", CardListPageState.Ready, 15000)
            page.forceActiveFocus()
            root.Window.window.requestActivate()
            return page
        }

        function test_1_addFromAddress() {
            const page = openListPage()
            const calls = EditorBackend.hookCalls
            keyClick(Qt.Key_N, Qt.ControlModifier)
            tryVerify(function () { return root.lastEditor !== null && root.lastEditor.opened }, 5000)
            const editor = root.lastEditor.contentView
            compare(editor.objectName, "cardEditor")
            compare(findChild(editor, "editorHeader").text, "Новая карточка")

            const link = findChild(editor, "linkFieldInput")
            link.forceActiveFocus()
            link.text = EditorBackend.pageUrl
            keyClick(Qt.Key_Return)
            tryCompare(editor.form, "title", "Статья о Qt", 15000)
            compare(editor.form.description, "Короткое описание статьи")
            verify(editor.form.imageUrl.endsWith("/cover.png"))
            tryVerify(function () { return findChild(editor, "coverPreview").visible }, 5000)

            const tags = findChild(editor, "tagFieldInput")
            tags.forceActiveFocus()
            tags.text = "чтение"
            keyClick(Qt.Key_Return)
            compare(editor.form.tags, ["чтение"])

            mouseClick(findChild(editor, "submitButton"))
            tryVerify(function () { return root.editorClosed }, 15000)
            tryVerify(function () {
                return EditorBackend.column(page.listState.cards, "url")[0] === EditorBackend.pageUrl
            }, 15000)
            compare(EditorBackend.column(page.listState.cards, "title")[0], "Статья о Qt")
            compare(EditorBackend.column(page.listState.cards, "tags")[0], ["чтение", "по-правилу"])
            compare(EditorBackend.hookCalls, calls + 1)
            const id = EditorBackend.column(page.listState.cards, "cardId")[0]
            tryVerify(function () { return EditorBackend.hasArchive(id) }, 15000)
            tryVerify(function () { return EditorBackend.column(page.listState.cards, "hasArchive")[0] === true }, 5000)
        }

        // Ctrl+N puts the keyboard in the editor's first field; Tab then walks the form in order,
        // the collection picker included, and never types a tab into the text.
        function test_1b_focusAndTabOrder() {
            const page = openListPage()
            keyClick(Qt.Key_N, Qt.ControlModifier)
            tryVerify(function () { return root.lastEditor !== null && root.lastEditor.opened }, 5000)
            const editor = root.lastEditor.contentView
            const window = root.Window.window
            tryVerify(function () { return findChild(editor, "descriptionFieldInput").activeFocus }, 2000,
                      "the first field has the focus")
            tryVerify(function () { return findChild(editor, "collectionPicker").visible }, 15000)
            // The fields the card's type shows, in the form's order.
            const expected = ["descriptionFieldInput", "linkFieldInput", "titleFieldInput", "collectionPicker",
                              "tagFieldInput"].filter(function (name) {
                const field = findChild(editor, name)
                return field !== null && field.visible
            })
            const seen = []
            for (let i = 0; i < 12 && seen.indexOf("tagFieldInput") < 0; ++i) {
                keyClick(Qt.Key_Tab)
                const item = window.activeFocusItem
                seen.push(item ? item.objectName : "")
            }
            compare(findChild(editor, "descriptionFieldInput").text, "")
            let at = -1
            for (const name of expected.slice(1)) {
                const next = seen.indexOf(name)
                verify(next > at, name + " in " + JSON.stringify(seen))
                at = next
            }
            // Shift+Tab goes back the same way.
            keyClick(Qt.Key_Backtab, Qt.ShiftModifier)
            verify(window.activeFocusItem.objectName !== "tagFieldInput")
            // The picker opens from the keyboard.
            findChild(editor, "collectionPicker").forceActiveFocus()
            keyClick(Qt.Key_Space)
            tryCompare(overlayChild("collectionMenu"), "opened", true)
            keyClick(Qt.Key_Escape)
            root.lastEditor.close()
            tryVerify(function () { return root.editorClosed }, 5000)
        }

        function test_2_failedSaveKeepsTheText() {
            const page = openListPage()
            const firstBefore = EditorBackend.column(page.listState.cards, "cardId")[0]
            EditorBackend.cutCardInserts(true)
            mouseClick(findChild(page, "addCardButton"))
            tryVerify(function () { return root.lastEditor !== null && root.lastEditor.opened }, 5000)
            const editor = root.lastEditor.contentView
            const text = findChild(editor, "descriptionFieldInput")
            text.forceActiveFocus()
            text.text = "Мысль, которую нельзя потерять"
            mouseClick(findChild(editor, "submitButton"))
            tryCompare(SnackBars, "text", EditorBackend.noConnection, 15000)
            verify(!root.editorClosed)
            verify(root.lastEditor.visible)
            compare(text.text, "Мысль, которую нельзя потерять")
            compare(page.listState.status, CardListPageState.Ready)
            compare(EditorBackend.column(page.listState.cards, "cardId")[0], firstBefore)

            EditorBackend.cutCardInserts(false)
            mouseClick(findChild(editor, "submitButton"))
            tryVerify(function () { return root.editorClosed }, 15000)
            tryVerify(function () {
                return EditorBackend.column(page.listState.cards, "description")[0] === "Мысль, которую нельзя потерять"
            }, 15000)
        }

        function test_3_cardPageNotes() {
            const list = openListPage()
            const urls = EditorBackend.column(list.listState.cards, "url")
            const id = EditorBackend.column(list.listState.cards, "cardId")[urls.indexOf(EditorBackend.pageUrl)]
            const page = createTemporaryObject(cardPageComponent, root, { page: { parameters: { id: id } } })
            tryCompare(page.pageState, "status", CardPageState.Ready, 15000)
            compare(findChild(page, "cardTitle").text, "Статья о Qt")
            verify(!findChild(page, "cardNotes").shown)

            // Add.
            mouseClick(findChild(page, "addNoteTile"))
            tryVerify(function () { return overlayChild("cardNotesPanel") !== null }, 5000)
            const panel = overlayChild("cardNotesPanel")
            tryVerify(function () { return findChild(panel, "notesEmpty").visible }, 15000)
            mouseClick(findChild(panel, "addNoteButton"))
            tryVerify(function () { return overlayChild("noteEditorDialog") !== null }, 5000)
            let dialog = overlayChild("noteEditorDialog")
            findChild(dialog, "noteTextFieldInput").text = "  Первая заметка  "
            mouseClick(findChild(dialog, "noteSaveButton"))
            tryVerify(function () { return findChild(panel, "noteTile") !== null }, 15000)
            compare(findChild(findChild(panel, "noteTile"), "noteContent").text, "Первая заметка")
            tryVerify(function () { return findChild(page, "cardNotes").shown }, 15000)
            compare(findChild(page, "cardNoteBox") !== null, true)

            // Edit.
            mouseClick(findChild(findChild(panel, "noteTile"), "noteMenuButton"))
            tryVerify(function () { return overlayChild("editNoteItem") !== null }, 5000)
            mouseClick(overlayChild("editNoteItem"))
            tryVerify(function () { return overlayChild("noteEditorDialog") !== null }, 5000)
            dialog = overlayChild("noteEditorDialog")
            compare(findChild(dialog, "noteTextFieldInput").text, "Первая заметка")
            findChild(dialog, "noteTextFieldInput").text = "Исправленная заметка"
            mouseClick(findChild(dialog, "noteSaveButton"))
            tryVerify(function () {
                const tile = findChild(panel, "noteTile")
                return tile && findChild(tile, "noteContent").text === "Исправленная заметка"
            }, 15000)

            // Delete, after a cancelled first try.
            for (const confirm of [false, true]) {
                mouseClick(findChild(findChild(panel, "noteTile"), "noteMenuButton"))
                tryVerify(function () { return overlayChild("deleteNoteItem") !== null }, 5000)
                mouseClick(overlayChild("deleteNoteItem"))
                tryVerify(function () { return overlayChild("confirmDeleteNoteDialog") !== null }, 5000)
                mouseClick(findChild(overlayChild("confirmDeleteNoteDialog"), confirm ? "deleteConfirmButton" : "deleteCancelButton"))
                tryVerify(function () { return overlayChild("confirmDeleteNoteDialog") === null }, 5000)
            }
            tryVerify(function () { return findChild(panel, "noteTile") === null }, 15000)
            tryVerify(function () { return findChild(panel, "notesEmpty").visible }, 15000)
            mouseClick(findChild(panel, "notesCloseButton"))
        }

        // A member who may only read a shared card is offered no action the backend refuses:
        // neither editing nor deleting it, nor adding files, favourites or reminders to it.
        function test_3b_readOnlyMemberIsOfferedOnlyWhatTheyMayDo() {
            const id = EditorBackend.sharedCard("viewer")
            verify(id !== "")
            const page = createTemporaryObject(cardPageComponent, root, { page: { parameters: { id: id } } })
            tryCompare(page.pageState, "status", CardPageState.Ready, 15000)
            compare(findChild(page, "cardTitle").text, "Чужая карточка")
            compare(page.pageState.canEdit, false)
            for (const name of ["editButton", "deleteButton", "addFileTile", "favoriteButton", "reminderTile"]) {
                const item = findChild(page, name)
                verify(item === null || !item.visible, name + " is offered")
            }
            // Notes are the member's own, on any card they can read.
            verify(findChild(page, "addNoteTile").visible)
            verify(findChild(page, "shareButton").visible)
        }

        function test_4_notFound() {
            const page = createTemporaryObject(cardPageComponent, root,
                                               { page: { parameters: { id: "00000000-0000-0000-0000-000000000000" } } })
            tryCompare(page.pageState, "status", CardPageState.NotFound, 15000)
            compare(findChild(page, "cardPageMessage").text, "Карточка не найдена")
        }

        // Screenshots for review (only with TAVRIN_SHOTS_DIR): the editor as a dialog and as a
        // bottom sheet, the card page in two columns and in one, light and dark.
        function test_9_screenshots() {
            if (EditorBackend.shotsDir === "")
                skip("no TAVRIN_SHOTS_DIR")
            const win = root.Window.window
            for (const dark of [false, true]) {
                EditorBackend.setDark(dark)
                const theme = dark ? "dark" : "light"
                for (const width of [1000, 360]) {
                    root.width = width
                    win.width = width
                    root.height = 800
                    win.height = 800
                    const list = openListPage()
                    const id = EditorBackend.column(list.listState.cards, "cardId")[0]
                    list.destroy()
                    const page = createTemporaryObject(cardPageComponent, root, { page: { parameters: { id: id } } })
                    tryCompare(page.pageState, "status", CardPageState.Ready, 15000)
                    wait(600)
                    EditorBackend.shoot(page, "card-page-" + width + "-" + theme)
                    mouseClick(findChild(page, "editButton"))
                    tryVerify(function () { return root.lastEditor !== null && root.lastEditor.opened }, 5000)
                    wait(600)
                    EditorBackend.shoot(page, "editor-" + (width > 600 ? "dialog" : "sheet") + "-" + theme)
                    root.lastEditor.close()
                    tryVerify(function () { return root.editorClosed }, 5000)
                    mouseClick(findChild(page, "addNoteTile"))
                    tryVerify(function () { return overlayChild("cardNotesPanel") !== null }, 5000)
                    wait(800)
                    EditorBackend.shoot(page, "notes-" + width + "-" + theme)
                    mouseClick(findChild(overlayChild("cardNotesPanel"), "notesCloseButton"))
                    tryVerify(function () { return overlayChild("cardNotesPanel") === null }, 5000)
                    mouseClick(findChild(page, "shareButton"))
                    tryVerify(function () { return overlayChild("shareDialog") !== null }, 5000)
                    wait(400)
                    EditorBackend.shoot(page, "share-" + width + "-" + theme)
                    mouseClick(findChild(overlayChild("shareDialog"), "shareCloseButton"))
                    tryVerify(function () { return overlayChild("shareDialog") === null }, 5000)
                    page.destroy()
                }
            }
            EditorBackend.setDark(false)
        }
    }
}
