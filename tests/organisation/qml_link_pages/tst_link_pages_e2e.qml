import QtQuick
import QtTest
import Tavrin.Common
import Tavrin.OrganisationCore
import Tavrin.Organisation
import TavrinLinkPagesTest

Item {
    id: root
    width: 800
    height: 700

    Component {
        id: brokenComponent
        BrokenLinksPage { width: root.width; height: root.height }
    }
    Component {
        id: duplicatesComponent
        DuplicatesPage { width: root.width; height: root.height }
    }

    DialogHost { id: dialogs }

    TestCase {
        name: "LinkPages"
        when: windowShown

        function init() {
            LinkPagesBackend.trashAll()
        }

        function rowOf(page, id) {
            let found = null
            tryVerify(function () { found = findChild(page, "brokenLink:" + id); return found !== null }, 15000)
            return found
        }

        function test_checkRunStoresStatusesAndListsBrokenCards() {
            const ok = LinkPagesBackend.insertCard("Живая", LinkPagesBackend.web("/ok"), -1, false)
            const gone = LinkPagesBackend.insertCard("Пропавшая", LinkPagesBackend.web("/gone"), -1, true)
            const script = LinkPagesBackend.insertCard("", "javascript:alert(1)", -1, false)
            const slow = LinkPagesBackend.insertCard("Медленная", LinkPagesBackend.web("/slow"), -1, false)
            LinkPagesBackend.insertCard("Заметка", "", -1, false)

            let page = createTemporaryObject(brokenComponent, root)
            tryCompare(page.pageState, "status", BrokenLinksPageState.Empty, 15000)
            if (!page.pageState.run.hasRun)
                compare(findChild(page, "brokenLinksEmptyText").text, "Запустите проверку, чтобы найти битые ссылки.")

            const before = LinkPagesBackend.webRequests()
            const button = findChild(page, "runLinkCheck")
            mouseClick(button)
            tryVerify(function () { return page.pageState.run.running && page.pageState.run.total === 4 }, 15000)
            verify(!button.enabled)

            // Leaving and opening the page again shows the same run; a second start does nothing.
            page.destroy()
            page = createTemporaryObject(brokenComponent, root)
            verify(page.pageState.run.running)
            page.pageState.startCheck()
            tryVerify(function () { return !page.pageState.run.running }, 30000)
            compare(page.pageState.run.done, 4)
            compare(page.pageState.run.total, 4)
            // Three web links, one request each (the javascript: one is never requested).
            compare(LinkPagesBackend.webRequests() - before, 3)

            compare(LinkPagesBackend.statusOf(ok), 200)
            compare(LinkPagesBackend.statusOf(gone), 404)
            compare(LinkPagesBackend.statusOf(script), 0)
            compare(LinkPagesBackend.statusOf(slow), 200)

            // "Битые": the 404 only, with its badge; the saved copy is offered.
            tryCompare(page.pageState, "status", BrokenLinksPageState.Ready, 15000)
            const goneRow = rowOf(page, gone)
            compare(findChild(goneRow, "statusBadge").children[0].text, "404")
            verify(findChild(page, "brokenLink:" + script) === null)

            // "+ недоступные" adds the link without an answer, titled by its address.
            page.pageState.setModeIndex(1)
            const scriptRow = rowOf(page, script)
            compare(findChild(scriptRow, "statusBadge").children[0].text, "нет ответа")
            compare(findChild(scriptRow, "brokenTitle").text, "javascript:alert(1)")
            verify(findChild(scriptRow, "linkOffIcon").visible)

            // "404/410" again without it.
            page.pageState.setModeIndex(2)
            tryVerify(function () { return findChild(page, "brokenLink:" + script) === null }, 15000)
            rowOf(page, gone)
            page.pageState.setModeIndex(0)
        }

        function test_trashFromTheBrokenList() {
            const gone = LinkPagesBackend.insertCard("В корзину", LinkPagesBackend.web("/gone"), 404, false)
            const page = createTemporaryObject(brokenComponent, root)
            const row = rowOf(page, gone)
            mouseClick(findChild(row, "brokenLinkMenuButton"))
            const copyItem = findChild(row, "openSavedCopy")
            verify(!copyItem.visible)
            const trashItem = findChild(row, "trashCard")
            tryVerify(function () { return trashItem.visible })
            mouseClick(trashItem)
            tryVerify(function () { return LinkPagesBackend.isTrashed(gone) }, 15000)
            tryVerify(function () { return findChild(page, "brokenLink:" + gone) === null }, 15000)
        }

        function test_duplicatesTrashAllAsksFirst() {
            const a1 = LinkPagesBackend.insertCard("A1", "https://dup-a.test/", -1, false)
            const a2 = LinkPagesBackend.insertCard("A2", "https://dup-a.test/", -1, false)
            const a3 = LinkPagesBackend.insertCard("A3", "https://dup-a.test/", -1, false)
            const b1 = LinkPagesBackend.insertCard("B1", "https://dup-b.test/", -1, false)
            const b2 = LinkPagesBackend.insertCard("B2", "https://dup-b.test/", -1, false)
            const page = createTemporaryObject(duplicatesComponent, root)
            tryCompare(page.pageState, "status", DuplicatesPageState.Ready, 15000)
            const button = findChild(page, "trashAllDuplicates")
            compare(page.pageState.trashCount, 3)
            tryVerify(function () { return findChild(page, "duplicateGroup:1") !== null })
            compare(findChild(findChild(page, "duplicateGroup:0"), "groupTrashLine").text, "Оставим одну, 2 — в корзину")

            // "Отмена" trashes nothing.
            mouseClick(button)
            let dialog = null
            tryVerify(function () { dialog = findChild(dialogs, "collectionConfirmDialog"); return dialog !== null })
            verify(findChild(dialog, "confirmQuestion").text.indexOf("3") >= 0)
            mouseClick(findChild(dialog, "confirmNo"))
            tryVerify(function () { return findChild(dialogs, "collectionConfirmDialog") === null })
            verify(!LinkPagesBackend.isTrashed(a2))

            mouseClick(button)
            tryVerify(function () { dialog = findChild(dialogs, "collectionConfirmDialog"); return dialog !== null })
            // The second dialog opens while the first one's container may still be leaving.
            const confirm = findChild(dialog, "confirmYes")
            tryVerify(function () { return confirm.visible && confirm.enabled })
            wait(300)
            mouseClick(confirm)
            tryVerify(function () { return LinkPagesBackend.isTrashed(b2) }, 15000)
            tryCompare(page.pageState, "status", DuplicatesPageState.Empty, 15000)
            // The oldest of each group stays.
            verify(!LinkPagesBackend.isTrashed(a1))
            verify(LinkPagesBackend.isTrashed(a2) && LinkPagesBackend.isTrashed(a3))
            verify(!LinkPagesBackend.isTrashed(b1))
            verify(LinkPagesBackend.isTrashed(b2))
        }

        function test_trashOneGroup() {
            const c1 = LinkPagesBackend.insertCard("C1", "https://dup-c.test/", -1, false)
            const c2 = LinkPagesBackend.insertCard("C2", "https://dup-c.test/", -1, false)
            const page = createTemporaryObject(duplicatesComponent, root)
            tryCompare(page.pageState, "status", DuplicatesPageState.Ready, 15000)
            let group = null
            tryVerify(function () { group = findChild(page, "duplicateGroup:0"); return group !== null })
            mouseClick(findChild(group, "trashGroup"))
            tryCompare(page.pageState, "status", DuplicatesPageState.Empty, 15000)
            verify(!LinkPagesBackend.isTrashed(c1))
            verify(LinkPagesBackend.isTrashed(c2))
        }
    }
}
