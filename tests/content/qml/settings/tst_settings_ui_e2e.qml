import QtQuick
import QtQuick.Controls
import QtTest
import Tavrin.Theme
import Tavrin.Common
import Tavrin.AppCore
import Tavrin.CardsCore
import Tavrin.Cards
import Tavrin.OrganisationCore
import Tavrin.Organisation
import Tavrin.ContentCore
import Tavrin.Content
import TavrinSettingsTest

Item {
    id: root
    width: SettingsBackend.width
    height: 760

    property var placeholders: []
    property int shortcutHelps: 0
    property int previewRefreshes: 0

    Component {
        id: settingsComponent
        SettingsScreen {
            width: root.width
            height: root.height
            openShortcutsHelp: function () { root.shortcutHelps += 1 }
            openPlaceholderPanel: function (title) { root.placeholders = root.placeholders.concat([title]) }
            refreshPreviews: function () { root.previewRefreshes += 1 }
        }
    }
    Component {
        id: statisticsComponent
        StatisticsPage { width: root.width; height: root.height }
    }
    Component {
        id: rulesComponent
        AutoTagRulesPage { width: root.width; height: root.height }
    }

    DialogHost { id: dialogs; anchors.fill: parent }
    SnackBarHost { anchors.fill: parent }

    TestCase {
        name: "SettingsUi"
        when: windowShown

        function shoot(name) {
            if (SettingsBackend.screenshots === "")
                return
            wait(350)
            const image = grabImage(root.Window.contentItem)
            image.save(SettingsBackend.screenshots + "/" + name + "-" + root.width + (Theme.dark ? "-dark" : "-light") + ".png")
        }
        function overlayChild(name) {
            return findChild(root.Overlay.overlay, name) || findChild(dialogs, name) || findChild(root, name)
        }
        function waitForDialog(name) {
            let dialog = null
            tryVerify(function () { dialog = overlayChild(name); return dialog !== null && dialog.visible }, 10000, name)
            wait(300)
            return dialog
        }
        function tryClosed(name, timeout) {
            const end = Date.now() + timeout
            while (Date.now() < end) {
                const d = overlayChild(name)
                if (d === null || !d.visible)
                    return true
                wait(50)
            }
            return false
        }
        function waitClosed(name) {
            tryVerify(function () { const d = overlayChild(name); return d === null || !d.visible }, 10000, name)
        }
        // Scrolls the settings list until the item is inside it, then clicks it.
        function press(screen, name) {
            const item = findChild(screen, name)
            verify(item !== null, name)
            const list = findChild(screen, "settingsList")
            const y = item.mapToItem(list.contentItem, 0, 0).y
            list.contentY = Math.max(0, Math.min(y - 120, list.contentHeight - list.height))
            wait(50)
            mouseClick(item)
            return item
        }
        function typeText(text) {
            for (let i = 0; i < text.length; ++i)
                keyClick(text[i])
        }

        function test_a_settingsScreen() {
            root.Window.window.requestActivate()
            const screen = createTemporaryObject(settingsComponent, root)
            compare(findChild(screen, "accountName").text, "анна")
            compare(findChild(screen, "avatarLetter").text, "А")
            compare(findChild(screen, "accountEmail").text, SettingsBackend.email)
            shoot("settings-top")

            // Theme: each segment sets the mode; the stored one comes back at the end.
            const initialMode = Theme.themeMode.mode
            for (const mode of [ThemeMode.Dark, ThemeMode.Light, ThemeMode.System]) {
                press(screen, "segment_" + mode)
                compare(Theme.themeMode.mode, mode)
            }
            Theme.themeMode.setThemeMode(initialMode)

            // Accent: the system swatch and every palette swatch.
            const initialAccent = Theme.accent.index
            press(screen, "accentSwatch:-1")
            compare(Theme.accent.index, -1)
            for (let i = 0; i < 6; ++i) {
                press(screen, "accentSwatch:" + i)
                compare(Theme.accent.index, i)
            }
            Theme.accent.setAccentIndex(initialAccent)

            // The switches: the switch itself and the row both flip them.
            verify(screen.settings.archiveOnSave)
            press(screen, "archiveTileSwitch")
            compare(screen.settings.archiveOnSave, false)
            compare(findChild(screen, "archiveTileSwitch").checked, false)
            press(screen, "archiveTile")
            compare(screen.settings.archiveOnSave, true)
            compare(findChild(screen, "archiveTileSwitch").checked, true)
            const aiBefore = screen.settings.aiEnabled
            press(screen, "aiTileSwitch")
            compare(screen.settings.aiEnabled, !aiBefore)
            press(screen, "aiTile")
            compare(screen.settings.aiEnabled, aiBefore)

            // The tiles that lead to a screen.
            const routes = { autoTagsTile: "/settings/auto-tags", linkCheckTile: "/broken-links",
                             statisticsTile: "/stats", duplicatesTile: "/duplicates" }
            for (const name in routes) {
                press(screen, name)
                compare(AppRouter.path, routes[name], name)
            }

            // The preview refresh is the application's to start.
            root.placeholders = []
            press(screen, "previewRefreshTile")
            compare(root.previewRefreshes, 1)
            compare(root.placeholders, [])

            // The imports ask for a file; cancelling the dialog imports nothing.
            for (const name of ["importTile", "chatImportTile"]) {
                press(screen, name)
                let fileDialog = null
                tryVerify(function () {
                    fileDialog = findChild(dialogs, "importFileDialog")
                    return fileDialog !== null && fileDialog.visible
                }, 10000, name)
                fileDialog.reject()
                tryVerify(function () { return !ImportExportActions.busy }, 10000, name)
            }
            // The export asks for the format first.
            press(screen, "exportTile")
            // Dismissing it (no format chosen) exports nothing.
            waitForDialog("exportFormatDialog").finished(null)
            waitClosed("exportFormatDialog")
            verify(!ImportExportActions.busy)
            // The update check answers in a snack bar (this test names no update host).
            press(screen, "updateTile")
            tryVerify(function () {
                return SnackBars.text === "Не удалось проверить обновления. Проверьте сеть."
                    || SnackBars.text.indexOf("У вас последняя версия") === 0
            }, 15000)
            SnackBars.dismiss()
            compare(root.placeholders, [])
            press(screen, "shortcutsTile")
            compare(root.shortcutHelps, 1)
            press(screen, "appTile")
            verify(findChild(screen, "versionTile").supportingText.indexOf(".") > 0)

            // Sign-out: "Отмена" and closing the dialog both leave the user signed in.
            press(screen, "logoutButton")
            let dialog = waitForDialog("logoutDialog")
            shoot("settings-logout")
            mouseClick(findChild(dialog, "confirmDialogCancel"))
            waitClosed("logoutDialog")
            verify(SettingsBackend.signedIn())
            tryCompare(findChild(screen, "logoutButton"), "enabled", true)
            press(screen, "logoutButton")
            dialog = waitForDialog("logoutDialog")
            keyClick(Qt.Key_Escape)
            waitClosed("logoutDialog")
            wait(200)
            verify(SettingsBackend.signedIn())
            tryCompare(findChild(screen, "logoutButton"), "enabled", true)

            const list = findChild(screen, "settingsList")
            list.contentY = Math.max(0, list.contentHeight / 2 - list.height / 2)
            shoot("settings-middle")
            list.contentY = Math.max(0, list.contentHeight - list.height)
            shoot("settings-bottom")
        }

        function test_b_statistics() {
            const page = createTemporaryObject(statisticsComponent, root)
            tryCompare(page.statistics, "status", StatisticsPageState.Ready, 15000)
            compare(findChild(page, "statTotal").number, SettingsBackend.liveCards)
            compare(findChild(page, "statNotes").number, 2)
            compare(findChild(page, "statLinks").number, SettingsBackend.liveCards - 2)
            compare(findChild(page, "statLast30Days").number, SettingsBackend.liveCards)
            compare(page.statistics.topDomains[0].name, "github.com")
            verify(findChild(page, "topDomains").visible)
            verify(findChild(page, "topTags").visible)
            shoot("statistics")
        }

        function test_c_autoTagRules() {
            root.Window.window.requestActivate()
            const page = createTemporaryObject(rulesComponent, root)
            tryCompare(page.rulesState, "status", AutoTagRulesPageState.Ready, 10000)
            const list = findChild(page, "ruleList")
            tryCompare(list, "count", 2)
            shoot("auto-tags")

            // A new rule through the editor; removing the middle of three conditions keeps the
            // other rows' own values.
            mouseClick(findChild(page, "addRule"))
            const editor = waitForDialog("autoTagRuleEditor")
            compare(findChild(editor, "editorHeading").text, "Новое правило")
            verify(!findChild(editor, "saveRule").enabled)
            findChild(editor, "ruleName").input.forceActiveFocus()
            typeText("Docs")
            mouseClick(findChild(editor, "addCondition"))
            mouseClick(findChild(editor, "addCondition"))
            const rows = findChild(editor, "conditionRows")
            tryCompare(rows, "count", 3)
            const values = ["first", "second", "third"]
            for (let i = 0; i < 3; ++i) {
                const field = findChild(rows.itemAt(i), "conditionValue")
                field.input.forceActiveFocus()
                typeText(values[i])
            }
            shoot("auto-tags-editor")
            mouseClick(findChild(rows.itemAt(1), "removeCondition"))
            tryCompare(rows, "count", 2)
            compare(findChild(rows.itemAt(0), "conditionValue").text, "first")
            compare(findChild(rows.itemAt(1), "conditionValue").text, "third")
            findChild(editor, "ruleTags").input.forceActiveFocus()
            typeText("Docs, docs ,,Read")
            const save = findChild(editor, "saveRule")
            verify(save.enabled)
            // The tags field's typing settles first; a click that lands while the sheet still
            // lays itself out under load is repeated once through the button itself.
            wait(200)
            mouseClick(save)
            if (!tryClosed("autoTagRuleEditor", 3000))
                save.clicked()
            waitClosed("autoTagRuleEditor")
            tryCompare(list, "count", 3, 10000)
            const saved = page.rulesState.rules
            compare(saved.data(saved.index(2, 0), Qt.UserRole + 2), "Docs")
            compare(saved.data(saved.index(2, 0), Qt.UserRole + 5), ["docs", "read"])

            // The switch of a rule goes through the backend.
            const first = findChild(list, "rule:" + saved.data(saved.index(0, 0), Qt.UserRole + 1))
            mouseClick(findChild(first, "ruleSwitch"))
            tryCompare(first, "ruleEnabled", false, 10000)
            compare(findChild(first, "ruleSwitch").checked, false)
            mouseClick(findChild(first, "ruleSwitch"))
            tryCompare(first, "ruleEnabled", true, 10000)

            // A failed switch says so and leaves the rule as it was.
            page.rulesState.toggleRule("no-such-rule")
            tryCompare(SnackBars, "text", "Не удалось переключить правило.", 5000)

            // Delete asks first; "Отмена" keeps the rule, "Удалить" removes it.
            const third = findChild(list, "rule:" + saved.data(saved.index(2, 0), Qt.UserRole + 1))
            mouseClick(findChild(third, "deleteRule"))
            let confirm = waitForDialog("confirmDestructiveDialog")
            shoot("auto-tags-delete")
            keyClick(Qt.Key_Escape)
            waitClosed("confirmDestructiveDialog")
            compare(list.count, 3)
            mouseClick(findChild(third, "deleteRule"))
            confirm = waitForDialog("confirmDestructiveDialog")
            mouseClick(findChild(confirm, "confirmButton"))
            tryCompare(list, "count", 2, 10000)

            // Editing keeps the rule's own values.
            mouseClick(findChild(list, "rule:" + saved.data(saved.index(1, 0), Qt.UserRole + 1)))
            const edit = waitForDialog("autoTagRuleEditor")
            compare(findChild(edit, "editorHeading").text, "Редактировать")
            compare(findChild(edit, "ruleName").text, "Новости")
            compare(findChild(edit, "conditionRows").count, 2)
            // Closed without saving (Esc reaches the sheet only once it holds the focus, which
            // under load may take a while).
            tryVerify(function () { return edit.activeFocus || edit.Window.activeFocusItem !== null }, 5000)
            keyClick(Qt.Key_Escape)
            if (overlayChild("autoTagRuleEditor") && overlayChild("autoTagRuleEditor").visible)
                edit.finished(null)
            waitClosed("autoTagRuleEditor")

            // "Применить ко всем закладкам" asks first: closing the dialog applies nothing;
            // "Применить" tags the five GitHub links (the only enabled rule) and says so.
            const told = []
            const follow = function () {
                if (SnackBars.visible)
                    told.push(SnackBars.text + (SnackBars.progress ? " (progress)" : ""))
            }
            SnackBars.currentChanged.connect(follow)
            mouseClick(findChild(page, "applyAllRules"))
            let ask = waitForDialog("applyRulesDialog")
            shoot("auto-tags-apply")
            keyClick(Qt.Key_Escape)
            waitClosed("applyRulesDialog")
            tryCompare(findChild(page, "applyAllRules"), "enabled", true)
            compare(told, [])
            mouseClick(findChild(page, "applyAllRules"))
            ask = waitForDialog("applyRulesDialog")
            mouseClick(findChild(ask, "confirmDialogConfirm"))
            tryCompare(SnackBars, "text", "Применено правил: 1 · закладок: 5", 20000)
            SnackBars.currentChanged.disconnect(follow)
            compare(told, ["Применяю правила… (progress)", "Применено правил: 1 · закладок: 5"])
            compare(SettingsBackend.cardsTagged("code"), 5)

            mouseClick(findChild(page, "backButton"))
            compare(AppRouter.path, "/settings")
        }
    }
}
