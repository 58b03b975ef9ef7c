import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtTest
import Tavrin.Theme
import Tavrin.Common
import Tavrin.Data
import Tavrin.AppCore
import Tavrin.RemindersCore
import Tavrin.Reminders
import TavrinRemindersTest

Item {
    id: root
    width: 900
    height: 760

    Material.theme: Theme.dark ? Material.Dark : Material.Light
    Material.primary: Theme.primary
    Material.accent: Theme.primary
    Material.background: Theme.background
    Material.foreground: Theme.onSurface

    Rectangle {
        anchors.fill: parent
        color: Theme.background
    }

    DialogHost { id: host }

    Component {
        id: pageComponent
        RemindersPage { width: root.width; height: root.height }
    }
    Component {
        id: sheetComponent
        Rectangle {
            property alias sheet: content
            property alias cardId: content.cardId
            width: Math.min(root.width, 440)
            height: Math.min(root.height, content.implicitHeight)
            color: Theme.surfaceContainerHigh
            radius: 20
            ReminderSheet { id: content; anchors.fill: parent }
        }
    }

    TestCase {
        name: "Reminders"
        when: windowShown

        // Pictures for review when asked for.
        function shoot(name) {
            if (RemindersBackend.screenshots === "")
                return
            wait(150)
            const image = grabImage(root.Window.contentItem)
            image.save(RemindersBackend.screenshots + "/" + name + (Theme.dark ? "-dark" : "-light") + ".png")
        }

        // The side panel keeps the reminders watched from the start: fetch them again, as a pull
        // to refresh does.
        function openPage() {
            const page = createTemporaryObject(pageComponent, root)
            page.pageState.refresh()
            tryCompare(page.pageState, "refreshing", false, 15000)
            return page
        }

        function listTitles(page) {
            const list = findChild(page, "remindersList")
            const titles = []
            for (let i = 0; i < list.count; ++i) {
                list.currentIndex = i
                titles.push(findChild(list.currentItem, "reminderTitle").text)
            }
            return titles
        }

        // The sheet reads the card from the loaded card list, as on the card page.
        function openSheet(cardId, hasReminder) {
            CardList.reloadCards()
            const frame = createTemporaryObject(sheetComponent, root, { cardId: cardId })
            tryVerify(function () {
                return CardList.status === CardList.Ready && frame.sheet.sheetState.hasReminder === hasReminder
            }, 15000)
            waitForRendering(frame)
            return frame
        }

        function test_1_pageListsUpcomingSoonestFirst() {
            root.width = 900
            const page = openPage()
            compare(page.shownView, "list")
            compare(listTitles(page), ["Статья о напоминаниях",
                                       "Рецепт пирога с очень длинным названием, которое не помещается в строку"])
            const list = findChild(page, "remindersList")
            list.currentIndex = 1
            compare(findChild(list.currentItem, "reminderTimeUntil").text, "через 3 дн")
            shoot("reminders-page-wide")
            root.width = 360
            shoot("reminders-page-360")
            root.width = 900
        }

        function test_2_sheetWithoutReminderUsesAQuickChoice() {
            const frame = openSheet(RemindersBackend.ids[2], false)
            const sheet = frame.sheet
            compare(findChild(sheet, "reminderStatusText").text,
                    "Получите напоминание об этой закладке в выбранное время.")
            compare(findChild(sheet, "applyReminderButton").text, "Задать напоминание")
            verify(!findChild(sheet, "clearReminderButton").visible)
            compare(findChild(sheet, "reminderBell").name, "notifications_none")
            shoot("reminder-sheet-new")
            root.width = 360
            frame.width = 360
            shoot("reminder-sheet-new-360")
            root.width = 900

            const before = RemindersBackend.localInMinutes(60)
            const finished = signalSpy.createObject(root, { target: sheet, signalName: "finished" })
            mouseClick(findChild(sheet, "quickChoice0"))
            finished.wait(10000)
            const stored = RemindersBackend.remindAtOf(RemindersBackend.ids[2])
            const after = RemindersBackend.localInMinutes(60)
            verify(stored.startsWith(before) || stored.startsWith(after), stored)
        }

        function test_3_sheetPickersChangeAReminder() {
            const frame = openSheet(RemindersBackend.ids[0], true)
            const sheet = frame.sheet
            compare(findChild(sheet, "applyReminderButton").text, "Изменить")
            verify(findChild(sheet, "clearReminderButton").visible)
            verify(findChild(sheet, "reminderDateText").text !== "")
            verify(findChild(sheet, "reminderStatusText").text.startsWith("Сработает "))
            compare(findChild(sheet, "reminderBell").name, "notifications_active")
            // Today is the first day that can be picked.
            verify(!findChild(sheet, "previousMonthButton").enabled)
            shoot("reminder-sheet-change")

            mouseClick(findChild(sheet, "nextMonthButton"))
            const picker = findChild(sheet, "reminderDatePicker")
            const year = picker.shownYear
            const month = picker.shownMonth + 1
            const day = findChild(sheet, "day_" + year + "_" + month + "_15")
            verify(day, "day 15 of the next month")
            waitForRendering(sheet)
            mouseClick(day)
            compare(picker.selectedDate.getDate(), 15)
            const time = findChild(sheet, "reminderTimePicker")
            time.hour = 8
            time.minute = 31
            mouseClick(findChild(sheet, "hourUp"))
            mouseClick(findChild(sheet, "minuteDown"))
            compare(findChild(sheet, "hourValue").text, "09")
            compare(findChild(sheet, "minuteValue").text, "30")
            time.minute = 0
            mouseClick(findChild(sheet, "minuteDown"))
            compare(time.minute, 59)
            mouseClick(findChild(sheet, "minuteUp"))
            mouseClick(findChild(sheet, "minuteUp"))
            compare(time.minute, 1)
            time.minute = 30
            const finished = signalSpy.createObject(root, { target: sheet, signalName: "finished" })
            mouseClick(findChild(sheet, "applyReminderButton"))
            finished.wait(10000)
            const pad = function (n) { return n < 10 ? "0" + n : "" + n }
            compare(RemindersBackend.remindAtOf(RemindersBackend.ids[0]).substring(0, 16),
                    year + "-" + pad(month) + "-15T09:30")
        }

        function test_4_sheetClearsAReminder() {
            const frame = openSheet(RemindersBackend.ids[1], true)
            const finished = signalSpy.createObject(root, { target: frame.sheet, signalName: "finished" })
            mouseClick(findChild(frame.sheet, "clearReminderButton"))
            finished.wait(10000)
            compare(RemindersBackend.remindAtOf(RemindersBackend.ids[1]), "")
        }

        function test_5_pageRemovesAndOpens() {
            const page = openPage()
            compare(listTitles(page), ["Без напоминания", "Статья о напоминаниях"])
            const list = findChild(page, "remindersList")
            list.currentIndex = 0
            mouseClick(findChild(list.currentItem, "removeReminderButton"))
            tryCompare(list, "count", 1, 10000)
            compare(RemindersBackend.remindAtOf(RemindersBackend.ids[2]), "")

            list.currentIndex = 0
            waitForRendering(list)
            mouseClick(findChild(list.currentItem, "reminderTapArea"))
            tryCompare(AppRouter, "location", "/bookmark/" + RemindersBackend.ids[0])
        }

        function test_6_openerShowsTheSheetAndCloses() {
            root.width = 900
            CardList.reloadCards()
            tryCompare(CardList, "status", CardList.Ready, 15000)
            let closedWith = null
            const container = ReminderSheets.showReminderSheet(RemindersBackend.ids[0], function (changed) {
                closedWith = changed
            })
            verify(container)
            tryCompare(container, "opened", true)
            const sheet = findChild(container.contentView, "reminderSheet") || container.contentView
            compare(sheet.cardId, RemindersBackend.ids[0])
            shoot("reminder-dialog")
            mouseClick(findChild(sheet, "cancelReminderButton"))
            tryVerify(function () { return closedWith === false })

            root.width = 360
            const narrow = ReminderSheets.showReminderSheet(RemindersBackend.ids[0], null)
            tryCompare(narrow, "opened", true)
            shoot("reminder-bottom-sheet-360")
            let narrowClosed = false
            narrow.closed.connect(function () { narrowClosed = true })
            narrow.close()
            tryVerify(function () { return narrowClosed }, 5000)
            root.width = 900
        }

        function test_7_emptyPage() {
            // The last reminder removed from its row: the empty page.
            const page = openPage()
            const list = findChild(page, "remindersList")
            compare(list.count, 1)
            list.currentIndex = 0
            mouseClick(findChild(list.currentItem, "removeReminderButton"))
            tryCompare(page, "shownView", "empty", 10000)
            compare(RemindersBackend.remindAtOf(RemindersBackend.ids[0]), "")
            shoot("reminders-page-empty")
        }
    }

    Component {
        id: signalSpy
        SignalSpy {}
    }
}
