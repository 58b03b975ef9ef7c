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

    Component {
        id: listPageComponent
        CardListPage {
            width: root.width
            height: root.height
            openCardEditor: function (card, onClosed) { root.lastEditor = Editors.showCardEditor(card, onClosed) }
        }
    }
    Component {
        id: cardPageComponent
        CardPage {
            width: root.width
            height: root.height
            openCardEditor: function (card, onClosed) { root.lastEditor = Editors.showCardEditor(card, onClosed) }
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
            tryCompare(root.lastEditor, "visible", false, 15000)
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
            verify(root.lastEditor.visible)
            compare(text.text, "Мысль, которую нельзя потерять")
            compare(page.listState.status, CardListPageState.Ready)
            compare(EditorBackend.column(page.listState.cards, "cardId")[0], firstBefore)

            EditorBackend.cutCardInserts(false)
            mouseClick(findChild(editor, "submitButton"))
            tryCompare(root.lastEditor, "visible", false, 15000)
            tryVerify(function () {
                return EditorBackend.column(page.listState.cards, "description")[0] === "Мысль, которую нельзя потерять"
            }, 15000)
        }

        function test_3_cardPageNotes() {
            const list = openListPage()
            const id = EditorBackend.column(list.listState.cards, "cardId")[0]
            const page = createTemporaryObject(cardPageComponent, root, { page: { parameters: { id: id } } })
            tryCompare(page.pageState, "status", CardPageState.Ready, 15000)
            compare(findChild(page, "cardTitle").text, "Статья о Qt")
            verify(!findChild(page, "cardNotes"))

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
            tryVerify(function () { return findChild(page, "cardNotes") !== null }, 15000)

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

        function test_4_notFound() {
            const page = createTemporaryObject(cardPageComponent, root,
                                               { page: { parameters: { id: "00000000-0000-0000-0000-000000000000" } } })
            tryCompare(page.pageState, "status", CardPageState.NotFound, 15000)
            compare(findChild(page, "cardPageMessage").text, "Карточка не найдена")
        }
    }
}
