import QtQuick
import QtQuick.Controls
import QtTest
import Tavrin.Common
import Tavrin.AppCore
import Tavrin.CardsCore
import Tavrin.Cards
import Tavrin.ContentCore
import Tavrin.Content
import TavrinAiTest

Item {
    id: root
    width: 1000
    height: 800

    Component {
        id: cardPageComponent
        CardPage {
            width: root.width
            height: root.height
            aiPanel: Component { AiPanel {} }
        }
    }
    DialogHost {}

    TestCase {
        name: "AiPanel"
        when: windowShown

        property string articleId: ""

        // Dialog contents belong to the dialog host; it shows them in the window's overlay.
        function overlayChild(name) {
            return findChild(root.Overlay.overlay, name) || findChild(root, name)
        }
        function openCard(id) {
            const page = createTemporaryObject(cardPageComponent, root, { page: { parameters: { id: id } } })
            tryCompare(page.pageState, "status", CardPageState.Ready, 15000)
            let panel = null
            tryVerify(function () { panel = findChild(page, "aiPanel"); return panel !== null && panel.width > 0 }, 5000)
            root.Window.window.requestActivate()
            return { page: page, panel: panel }
        }
        function waitForDialog(name) {
            let dialog = null
            tryVerify(function () { dialog = overlayChild(name); return dialog !== null && dialog.visible }, 20000)
            // The dialog's opening animation ends before clicks reach it.
            wait(300)
            return dialog
        }
        function waitClosed(name) {
            tryVerify(function () { const d = overlayChild(name); return d === null || !d.visible }, 5000)
        }
        function articleCard() {
            if (articleId === "")
                articleId = AiBackend.createCard("https://bees.example/article", "Пчёлы", "О жизни пчёл",
                                                 AiBackend.article(), ["природа"])
            verify(articleId !== "")
            return articleId
        }

        function cleanup() {
            AiBackend.setEndpoint("")
            AiBackend.setAiEnabled(true)
        }

        function test_1_describeAndKeepAsNote() {
            const id = articleCard()
            const shown = openCard(id)
            const chip = findChild(shown.panel, "aiDescriptionChip")
            verify(chip.enabled)
            mouseClick(chip)
            const dialog = waitForDialog("aiDescriptionDialog")
            // All three actions wait while the result is open.
            verify(shown.panel.panelState.busy)
            verify(!findChild(shown.panel, "aiTagsChip").enabled)
            verify(!findChild(shown.panel, "aiAskChip").enabled)
            const summary = findChild(dialog, "aiSummaryText").text
            verify(summary.length > 40, summary)
            // The local service quotes the text.
            verify(AiBackend.article().indexOf(summary.split(". ")[0]) >= 0, summary)
            mouseClick(findChild(dialog, "aiDescriptionSaveButton"))
            tryCompare(SnackBars, "text", "Нейроописание сохранено в заметки", 15000)
            tryCompare(shown.panel.panelState, "busy", false, 5000)
            compare(AiBackend.noteTexts(id), [summary])
            // The page's notes follow.
            tryVerify(function () { return findChild(shown.page, "cardNoteBox") !== null }, 10000)
        }

        function test_2_closedDescriptionKeepsNothing() {
            const id = articleCard()
            const notesBefore = AiBackend.noteTexts(id).length
            const shown = openCard(id)
            mouseClick(findChild(shown.panel, "aiDescriptionChip"))
            const dialog = waitForDialog("aiDescriptionDialog")
            mouseClick(findChild(dialog, "aiDescriptionCloseButton"))
            tryCompare(shown.panel.panelState, "busy", false, 5000)
            compare(AiBackend.noteTexts(id).length, notesBefore)
            verify(findChild(shown.panel, "aiDescriptionChip").enabled)
        }

        function test_3_pickAndAddTags() {
            const id = AiBackend.createCard("https://bees.example/tags", "Пчёлы и мёд", "", AiBackend.article(),
                                            ["природа"])
            const shown = openCard(id)
            mouseClick(findChild(shown.panel, "aiTagsChip"))
            const dialog = waitForDialog("aiTagsDialog")
            const suggestions = dialog.suggestions
            verify(suggestions.length >= 3, JSON.stringify(suggestions))
            verify(suggestions.indexOf("природа") < 0)
            // Every suggestion starts chosen; the first is unchosen here.
            compare(dialog.chosen.length, suggestions.length)
            const firstChip = findChild(dialog, "aiTagChip0")
            verify(firstChip.checked)
            mouseClick(firstChip)
            verify(!firstChip.checked)
            compare(dialog.chosen.length, suggestions.length - 1)
            // Meanwhile another device adds a tag to the card.
            AiBackend.addTagElsewhere(id, "извне")
            mouseClick(findChild(dialog, "aiTagsAddButton"))
            tryCompare(SnackBars, "text", "Добавлено тегов: " + (suggestions.length - 1), 15000)
            tryCompare(shown.panel.panelState, "busy", false, 5000)
            const stored = AiBackend.storedTags(id)
            compare(stored.slice(0, 2), ["природа", "извне"])
            compare(stored.slice(2), suggestions.slice(1))
            // The page shows the stored tags.
            tryVerify(function () {
                const tags = findChild(shown.page, "cardTags")
                return tags !== null && shown.page.pageState.card.tags.length === stored.length
            }, 10000)
        }

        function test_4_tagsWithNothingChosenSaveNothing() {
            const id = AiBackend.createCard("https://bees.example/none", "Пчёлы", "", AiBackend.article(), [])
            const shown = openCard(id)
            mouseClick(findChild(shown.panel, "aiTagsChip"))
            const dialog = waitForDialog("aiTagsDialog")
            for (let i = 0; i < dialog.suggestions.length; ++i)
                mouseClick(findChild(dialog, "aiTagChip" + i))
            compare(dialog.chosen.length, 0)
            const before = SnackBars.currentId
            mouseClick(findChild(dialog, "aiTagsAddButton"))
            tryCompare(shown.panel.panelState, "busy", false, 5000)
            compare(AiBackend.storedTags(id), [])
            compare(SnackBars.currentId, before)
        }

        function test_5_askTwiceKeepsTheHistory() {
            const id = articleCard()
            const shown = openCard(id)
            mouseClick(findChild(shown.panel, "aiAskChip"))
            const dialog = waitForDialog("aiAskDialog")
            const field = findChild(dialog, "aiQuestionFieldInput")
            tryVerify(function () { return field.activeFocus }, 5000)
            field.text = "Что пчёлы делают из нектара?"
            keyClick(Qt.Key_Return)
            tryCompare(dialog.askState.history, "count", 1, 20000)
            tryCompare(field, "text", "")
            field.text = "Как пчёлы проводят зиму?"
            // The send button asks as Enter does.
            mouseClick(findChild(dialog, "aiQuestionFieldTrailing"))
            // A question while one is being answered is ignored.
            verify(!dialog.askState.submitQuestion("Ещё вопрос"))
            tryCompare(dialog.askState.history, "count", 2, 20000)
            const answers = []
            const questions = []
            for (let row = 0; row < 2; ++row) {
                const index = dialog.askState.history.index(row, 0)
                questions.push(dialog.askState.history.data(index, Qt.UserRole + 1))
                answers.push(dialog.askState.history.data(index, Qt.UserRole + 2))
            }
            compare(questions, ["Что пчёлы делают из нектара?", "Как пчёлы проводят зиму?"])
            verify(answers[0].indexOf("нектар") >= 0, answers[0])
            verify(answers[1].indexOf("Зимой") >= 0, answers[1])
            mouseClick(findChild(dialog, "aiAskCloseButton"))
            waitClosed("aiAskDialog")
            // Reopened, the dialog starts empty.
            mouseClick(findChild(shown.panel, "aiAskChip"))
            const again = waitForDialog("aiAskDialog")
            compare(again.askState.history.count, 0)
            mouseClick(findChild(again, "aiAskCloseButton"))
            waitClosed("aiAskDialog")
        }

        function test_6_failedQuestionKeepsTheField() {
            const id = articleCard()
            const shown = openCard(id)
            AiBackend.setEndpoint(AiBackend.closedEndpoint())
            mouseClick(findChild(shown.panel, "aiAskChip"))
            const dialog = waitForDialog("aiAskDialog")
            const field = findChild(dialog, "aiQuestionFieldInput")
            field.text = "Сколько весит улей?"
            field.forceActiveFocus()
            keyClick(Qt.Key_Return)
            tryCompare(dialog.askState.history, "count", 1, 20000)
            compare(dialog.askState.history.data(dialog.askState.history.index(0, 0), Qt.UserRole + 2),
                    "Не удалось связаться с AI-сервером.")
            compare(field.text, "Сколько весит улей?")
            mouseClick(findChild(dialog, "aiAskCloseButton"))
            waitClosed("aiAskDialog")
        }

        // The field takes what the service accepts and no more, and says so; a question of the
        // full length is answered.
        function test_6b_longQuestionIsCappedAtWhatTheServiceTakes() {
            const id = articleCard()
            const shown = openCard(id)
            mouseClick(findChild(shown.panel, "aiAskChip"))
            const dialog = waitForDialog("aiAskDialog")
            const frame = findChild(dialog, "aiQuestionField")
            const field = findChild(dialog, "aiQuestionFieldInput")
            compare(dialog.askState.maxQuestionLength, 2000)
            compare(frame.supportingText, "")
            field.text = "Что пчёлы делают из нектара? " + "мёд ".repeat(450)
            compare(frame.supportingText, field.text.length + " / 2000 знаков")
            field.text = "Что пчёлы делают из нектара? " + "мёд ".repeat(700)
            compare(field.text.length, 2000)
            compare(frame.supportingText, "Вопрос не длиннее 2000 знаков")
            verify(!dialog.askState.submitQuestion("в".repeat(2001)))
            compare(dialog.askState.history.count, 0)
            field.forceActiveFocus()
            keyClick(Qt.Key_Return)
            tryCompare(dialog.askState.history, "count", 1, 20000)
            const answer = dialog.askState.history.data(dialog.askState.history.index(0, 0), Qt.UserRole + 2)
            verify(answer.indexOf("Не удалось") < 0 && answer.indexOf("AI-сервер") < 0, answer)
            mouseClick(findChild(dialog, "aiAskCloseButton"))
            waitClosed("aiAskDialog")
        }

        function test_7_unreachableServiceIsReported() {
            const id = articleCard()
            const shown = openCard(id)
            AiBackend.setEndpoint(AiBackend.closedEndpoint())
            mouseClick(findChild(shown.panel, "aiDescriptionChip"))
            tryVerify(function () { return !shown.panel.panelState.busy || SnackBars.text !== "" }, 20000)
            compare(overlayChild("aiDescriptionDialog"), null)
            tryCompare(SnackBars, "text", "Не удалось связаться с AI-сервером.", 20000)
            tryCompare(shown.panel.panelState, "busy", false, 5000)
            AiBackend.setEndpoint("")
        }

        function test_8_noteWithoutTextAsksNothing() {
            const id = AiBackend.createCard("", "", "", "", [])
            verify(id !== "")
            const shown = openCard(id)
            // The service is unreachable: any request would report so instead.
            AiBackend.setEndpoint(AiBackend.closedEndpoint())
            mouseClick(findChild(shown.panel, "aiDescriptionChip"))
            tryCompare(SnackBars, "text", "Нет текста для анализа", 15000)
            tryCompare(shown.panel.panelState, "busy", false, 5000)
            SnackBars.dismiss()
            mouseClick(findChild(shown.panel, "aiTagsChip"))
            tryCompare(SnackBars, "text", "Нет текста для анализа", 15000)
            tryCompare(shown.panel.panelState, "busy", false, 5000)
        }

        function test_9_hiddenWhileAiIsOff() {
            const id = articleCard()
            const shown = openCard(id)
            const slot = findChild(shown.page, "aiPanelSlot")
            verify(slot.shown)
            AiBackend.setAiEnabled(false)
            tryCompare(slot, "shown", false)
            compare(shown.panel.visible, false)
            compare(shown.panel.implicitHeight, 0)
            AiBackend.setAiEnabled(true)
            tryCompare(slot, "shown", true)
        }

        // Every label of the row at one size and whole: in a narrow window the long
        // "Нейроописание" goes on two lines instead of shrinking, and the three tiles stay equally
        // wide and equally high; wide, every label keeps to one line.
        function test_labelsKeepTheirSize_data() {
            return [{ tag: "360", width: 360, descriptionLines: 2 }, { tag: "1000", width: 1000, descriptionLines: 1 }]
        }
        function test_labelsKeepTheirSize(data) {
            const win = root.Window.window
            root.width = data.width
            win.width = data.width
            const shown = openCard(articleCard())
            const chips = ["aiDescriptionChip", "aiTagsChip", "aiAskChip"].map(function (name) {
                return findChild(shown.panel, name)
            })
            const labels = chips.map(function (chip) { return findChild(chip, "aiActionLabel") })
            compare(labels[0].lineCount, data.descriptionLines)
            compare(labels[1].lineCount, 1)
            compare(labels[2].lineCount, 1)
            const lineHeight = labels[1].contentHeight
            for (let i = 0; i < 3; ++i) {
                fuzzyCompare(labels[i].contentHeight / labels[i].lineCount, lineHeight, 0.5)
                verify(labels[i].contentWidth <= labels[i].width + 0.5, labels[i].text)
                // The layout rounds the shares to whole pixels.
                fuzzyCompare(chips[i].width, chips[0].width, 1)
                compare(chips[i].height, chips[0].height)
            }
            verify(chips[2].mapToItem(shown.panel, chips[2].width, 0).x <= shown.panel.width + 0.5)
            shown.page.destroy()
            root.width = 1000
            win.width = 1000
        }

        // Screenshots for review (only with TAVRIN_SHOTS_DIR): the panel on the card page, the
        // summary, the tags and the question dialog, 1000 and 360 wide, light and dark.
        function test_zz_screenshots() {
            if (AiBackend.shotsDir === "")
                skip("no TAVRIN_SHOTS_DIR")
            const win = root.Window.window
            const id = articleCard()
            for (const dark of [false, true]) {
                AiBackend.setDark(dark)
                const theme = dark ? "dark" : "light"
                for (const width of [1000, 360]) {
                    root.width = width
                    win.width = width
                    root.height = width === 360 ? 640 : 800
                    win.height = root.height
                    const shown = openCard(id)
                    const flick = findChild(shown.page, "cardDetailView")
                    const y = shown.panel.mapToItem(flick.contentItem, 0, 0).y
                    flick.contentY = Math.max(0, Math.min(y - 200, flick.contentHeight - flick.height))
                    wait(500)
                    AiBackend.shoot(shown.page, "ai-panel-" + width + "-" + theme)
                    mouseClick(findChild(shown.panel, "aiDescriptionChip"))
                    let dialog = waitForDialog("aiDescriptionDialog")
                    wait(300)
                    AiBackend.shoot(shown.page, "ai-summary-" + width + "-" + theme)
                    mouseClick(findChild(dialog, "aiDescriptionCloseButton"))
                    tryCompare(shown.panel.panelState, "busy", false, 5000)
                    waitClosed("aiDescriptionDialog")
                    mouseClick(findChild(shown.panel, "aiTagsChip"))
                    dialog = waitForDialog("aiTagsDialog")
                    mouseClick(findChild(dialog, "aiTagChip1"))
                    wait(300)
                    AiBackend.shoot(shown.page, "ai-tags-" + width + "-" + theme)
                    mouseClick(findChild(dialog, "aiTagsCancelButton"))
                    tryCompare(shown.panel.panelState, "busy", false, 5000)
                    waitClosed("aiTagsDialog")
                    mouseClick(findChild(shown.panel, "aiAskChip"))
                    dialog = waitForDialog("aiAskDialog")
                    const field = findChild(dialog, "aiQuestionFieldInput")
                    for (const question of ["Что пчёлы делают из нектара?", "Как пчёлы проводят зиму?"]) {
                        field.text = question
                        field.forceActiveFocus()
                        keyClick(Qt.Key_Return)
                        tryCompare(field, "text", "", 20000)
                    }
                    field.text = "Сколько ячеек в сотах?"
                    wait(400)
                    AiBackend.shoot(shown.page, "ai-ask-" + width + "-" + theme)
                    field.text = "Что пчёлы делают из нектара? " + "мёд ".repeat(700)
                    wait(300)
                    AiBackend.shoot(shown.page, "ai-ask-limit-" + width + "-" + theme)
                    mouseClick(findChild(dialog, "aiAskCloseButton"))
                    waitClosed("aiAskDialog")
                    shown.page.destroy()
                }
            }
            root.width = 1000
            win.width = 1000
            root.height = 800
            win.height = 800
            AiBackend.setDark(false)
        }
    }
}
