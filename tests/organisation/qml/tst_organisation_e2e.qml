import QtQuick
import QtTest
import Tavrin.Common
import Tavrin.AppCore
import Tavrin.OrganisationCore
import Tavrin.Organisation
import TavrinOrganisationTest

Item {
    id: root
    width: 900
    height: 700

    Component {
        id: treeComponent
        CollectionTree { width: 300; height: root.height }
    }
    Component {
        id: menuComponent
        Flickable {
            width: 360
            height: root.height
            contentHeight: menuList.implicitHeight
            property alias list: menuList
            CollectionMenuList { id: menuList; width: parent.width }
        }
    }
    Component {
        id: tagsComponent
        TagsPage { width: root.width; height: root.height }
    }
    // What a card tile carries while it is dragged: the card id.
    Component {
        id: draggedCard
        Rectangle {
            property string cardId
            width: 40
            height: 20
            color: "red"
            Drag.keys: ["text/plain", "card"]
            Drag.mimeData: ({ "text/plain": cardId })
            Drag.hotSpot: Qt.point(5, 5)
        }
    }

    DialogHost { id: dialogs }

    TestCase {
        name: "Organisation"
        when: windowShown

        function rowOf(view, id) {
            let found = null
            tryVerify(function () { found = findChild(view, "collection:" + id); return found !== null }, 10000)
            return found
        }

        function test_nestedCollectionInTreeAndExpandState() {
            const tree = createTemporaryObject(treeComponent, root)
            tryCompare(CollectionPanel, "status", CollectionPanel.Ready, 15000)
            const parentId = OrganisationBackend.createCollection("Работа", "")
            verify(parentId !== "")
            const childId = OrganisationBackend.createCollection("Проекты", parentId)
            const grandId = OrganisationBackend.createCollection("Архив", childId)
            verify(childId !== "" && grandId !== "")

            const parentRow = rowOf(tree, parentId)
            compare(findChild(parentRow, "nodeName").text, "Работа")
            // Collapsed: the child is not shown until the arrow opens the parent.
            compare(findChild(tree, "collection:" + childId), null)
            const arrow = findChild(parentRow, "expandArrow")
            verify(arrow.visible)
            mouseClick(arrow)
            const childRow = rowOf(tree, childId)
            compare(childRow.depth, 1)
            mouseClick(findChild(childRow, "expandArrow"))
            const grandRow = rowOf(tree, grandId)
            compare(grandRow.depth, 2)
            verify(!findChild(grandRow, "expandArrow").visible)

            // A tap selects the collection and opens its page.
            mouseClick(grandRow, grandRow.width / 2, grandRow.height / 2)
            tryCompare(grandRow, "isSelected", true)
            compare(OrganisationBackend.location(), "/collection/" + grandId)

            // "Свернуть всё" closes every node at once.
            CollectionPanel.collapseAll()
            tryVerify(function () { return findChild(tree, "collection:" + childId) === null })
            CollectionPanel.clearSelection()
        }

        function test_dropMovesCardOnServer() {
            const tree = createTemporaryObject(treeComponent, root)
            tryCompare(CollectionPanel, "status", CollectionPanel.Ready, 15000)
            const targetId = OrganisationBackend.createCollection("Для переноса", "")
            const cardId = OrganisationBackend.insertCard("Перетаскиваемая", [])
            verify(cardId !== "")
            const row = rowOf(tree, targetId)
            const card = createTemporaryObject(draggedCard, root, { cardId: cardId, x: 600, y: 600 })
            card.Drag.active = true
            const target = row.mapToItem(root, row.width / 2, row.height / 2)
            card.x = target.x - 5
            card.y = target.y - 5
            tryVerify(function () { return findChild(row, "dropArea").containsDrag })
            card.Drag.drop()
            card.Drag.active = false
            tryCompare(SnackBars, "text", "Перемещено в \"Для переноса\"")
            tryVerify(function () { return OrganisationBackend.collectionOf(cardId) === targetId }, 15000)
        }

        function test_menuShowsEveryLevelWithCounts() {
            const menu = createTemporaryObject(menuComponent, root)
            tryCompare(CollectionPanel, "status", CollectionPanel.Ready, 15000)
            verify(CollectionPanel.hasOwnCollections)
            compare(findChild(menu, "collectionsEmpty").visible, false)
            const topId = OrganisationBackend.createCollection("Меню", "")
            const subId = OrganisationBackend.createCollection("Подменю", topId)
            let sub = null
            tryVerify(function () { sub = findChild(menu, "menuCollection:" + subId); return sub !== null })
            compare(sub.depth, 1)
            compare(findChild(sub, "tileCount").visible, false) // no cards: the chevron
        }

        function openTags() {
            const page = createTemporaryObject(tagsComponent, root)
            tryCompare(page.tagsState, "status", TagsPageState.Ready, 15000)
            return page
        }

        function tagRow(page, tag) {
            let row = null
            tryVerify(function () { row = findChild(page, "tag:" + tag); return row !== null }, 10000)
            return row
        }

        function test_tagsPageRenameAndDelete() {
            const first = OrganisationBackend.insertCard("Теговая 1", ["черновик", "qt"])
            const second = OrganisationBackend.insertCard("Теговая 2", ["черновик"])
            let page = openTags()
            const row = tagRow(page, "черновик")
            compare(findChild(row, "tagCount").text, "2")

            // Rename through the menu and the dialog, typed with blanks around.
            mouseClick(findChild(row, "tagMenuButton"))
            const renameItem = findChild(row, "renameTag")
            tryVerify(function () { return renameItem.visible })
            mouseClick(renameItem)
            let dialog = null
            tryVerify(function () { dialog = findChild(dialogs, "tagRenameDialog"); return dialog !== null })
            const field = findChild(dialog, "newTagName")
            field.text = "  готово  "
            mouseClick(findChild(dialog, "confirmRename"))
            tagRow(page, "готово")
            tryCompare(page.tagsState, "status", TagsPageState.Ready, 15000)
            compare(OrganisationBackend.tagsOf(first), ["готово", "qt"])
            compare(OrganisationBackend.tagsOf(second), ["готово"])

            // Delete asks first: "Отмена" sends nothing.
            let qtRow = tagRow(page, "qt")
            mouseClick(findChild(qtRow, "tagMenuButton"))
            const deleteItem = findChild(qtRow, "deleteTag")
            tryVerify(function () { return deleteItem.visible })
            mouseClick(deleteItem)
            tryVerify(function () { dialog = findChild(dialogs, "tagDeleteDialog"); return dialog !== null })
            compare(findChild(dialog, "deleteQuestion").text, "Удалить тег \"qt\" из всех закладок?")
            mouseClick(findChild(dialog, "cancelDelete"))
            tryVerify(function () { return findChild(dialogs, "tagDeleteDialog") === null })
            compare(OrganisationBackend.tagsOf(first), ["готово", "qt"])

            qtRow = tagRow(page, "qt")
            mouseClick(findChild(qtRow, "tagMenuButton"))
            mouseClick(findChild(qtRow, "deleteTag"))
            tryVerify(function () { dialog = findChild(dialogs, "tagDeleteDialog"); return dialog !== null })
            mouseClick(findChild(dialog, "confirmDelete"))
            tryVerify(function () { return findChild(page, "tag:qt") === null }, 15000)
            compare(OrganisationBackend.tagsOf(first), ["готово"])
        }

        function test_tagTapOpensHomeWithThatTag() {
            OrganisationBackend.insertCard("Для перехода", ["c++ & qt"])
            const page = openTags()
            const row = tagRow(page, "c++ & qt")
            mouseClick(row, 100, row.height / 2)
            compare(OrganisationBackend.location(), "/home?tag=c%2B%2B%20%26%20qt")
        }
    }
}
