import QtQuick
import QtQuick.Controls
import QtTest
import Tavrin.Theme
import Tavrin.Common
import Tavrin.AppCore
import Tavrin.CardsCore
import Tavrin.OrganisationCore
import Tavrin.Organisation
import TavrinSharingTest

Item {
    id: root
    width: SharingBackend.width
    height: 720

    Component {
        id: editDialog
        CollectionEditDialog {}
    }
    Component {
        id: shareDialog
        ShareCollectionDialog {}
    }
    Component {
        id: collectionPage
        CollectionPage {
            width: root.width
            height: root.height
            openShareDialog: function (id, onClosed) { Dialogs.openDialog(shareDialog, { collectionId: id }, onClosed) }
            openCollectionEditor: function (id, onClosed) {
                Dialogs.openDialog(editDialog, { collectionId: id }, onClosed)
            }
        }
    }
    Component {
        id: invitePage
        InvitePage { width: root.width; height: root.height }
    }
    Component {
        id: publicPage
        PublicCollectionPage { width: root.width; height: root.height }
    }

    DialogHost { id: dialogs }
    SnackBarHost { anchors.fill: parent }

    TestCase {
        name: "SharingUi"
        when: windowShown

        function shoot(name) {
            if (SharingBackend.screenshots === "")
                return
            wait(300)
            const image = grabImage(root.Window.contentItem)
            image.save(SharingBackend.screenshots + "/" + name + "-" + root.width + (Theme.dark ? "-dark" : "-light") + ".png")
        }

        function openCollection(id) {
            const page = createTemporaryObject(collectionPage, root, { page: { parameters: { id: id } } })
            tryVerify(function () { return page.collectionState.found }, 10000)
            tryCompare(page, "shownView", "cards", 10000)
            return page
        }

        function test_a_newCollectionThroughTheDialog() {
            let result = "unset"
            const popup = Dialogs.openDialog(editDialog, { collectionId: "" }, function (value) { result = value })
            tryCompare(popup, "opened", true)
            const content = popup.contentView
            compare(findChild(content, "collectionDialogTitle").text, "Новая коллекция")
            const name = findChild(content, "collectionName")
            name.input.forceActiveFocus()
            keyClick(Qt.Key_N)
            keyClick(Qt.Key_E)
            keyClick(Qt.Key_W)
            mouseClick(findChild(content, "icon:star"))
            mouseClick(findChild(content, "color:#ec4899"))
            compare(findChild(content, "icon:star").chosen, true)
            compare(findChild(content, "color:#ec4899").chosen, true)
            const picker = findChild(content, "parentPicker")
            verify(picker.count >= 2) // "Нет" and the own collection, never the shared one
            for (let i = 0; i < picker.count; ++i)
                verify(picker.model[i].id !== SharingBackend.sharedId)
            shoot("collection-dialog")
            mouseClick(findChild(content, "saveCollection"))
            tryVerify(function () { return typeof result === "string" && result !== "unset" }, 10000)
        }

        function test_b_ownerPage() {
            const page = openCollection(SharingBackend.ownId)
            compare(page.collectionState.title, "Командное чтение")
            verify(findChild(page, "shareCollectionButton").visible)
            verify(findChild(page, "editCollectionButton").visible)
            verify(findChild(page, "deleteCollectionButton").visible)
            verify(!findChild(page, "leaveCollectionButton").visible)
            verify(findChild(page, "addCardButton").visible)
            shoot("collection-owner")

            // Delete asks first; "Отмена" changes nothing.
            mouseClick(findChild(page, "deleteCollectionButton"))
            tryVerify(function () { return findChild(Dialogs.host, "collectionConfirmDialog") !== null })
            const confirm = findChild(Dialogs.host, "collectionConfirmDialog")
            compare(findChild(confirm, "confirmQuestion").text,
                    "Вы уверены? Закладки из этой коллекции станут несортированными.")
            mouseClick(findChild(confirm, "confirmNo"))
            tryVerify(function () { return findChild(Dialogs.host, "collectionConfirmDialog") === null })
            verify(page.collectionState.found)

            // The edit dialog opens with the collection's values.
            mouseClick(findChild(page, "editCollectionButton"))
            tryVerify(function () { return findChild(Dialogs.host, "collectionEditDialog") !== null })
            const edit = findChild(Dialogs.host, "collectionEditDialog")
            compare(findChild(edit, "collectionDialogTitle").text, "Изменить коллекцию")
            compare(findChild(edit, "collectionName").text, "Командное чтение")
            mouseClick(findChild(edit, "cancelCollection"))
            tryVerify(function () { return findChild(Dialogs.host, "collectionEditDialog") === null })

            // Sharing: switch the public link on; the page's button follows.
            mouseClick(findChild(page, "shareCollectionButton"))
            tryVerify(function () { return findChild(Dialogs.host, "shareCollectionDialog") !== null })
            const share = findChild(Dialogs.host, "shareCollectionDialog")
            const toggle = findChild(share, "publicLinkSwitch")
            compare(toggle.text, "Включить ссылку")
            mouseClick(toggle)
            tryVerify(function () { return findChild(share, "publicLinkBox").visible }, 10000)
            verify(findChild(share, "publicLinkText").text.indexOf("/public/") >= 0)
            // Copy and share both end on the clipboard here, and each says so with a snack bar of its own.
            let shown = SnackBars.currentId
            mouseClick(findChild(share, "copyPublicLink"))
            tryVerify(function () { return SnackBars.currentId !== shown && SnackBars.text === "Ссылка скопирована" })
            shown = SnackBars.currentId
            mouseClick(findChild(share, "sharePublicLink"))
            tryVerify(function () { return SnackBars.currentId !== shown && SnackBars.text === "Ссылка скопирована" })
            compare(findChild(page, "shareCollectionButton").tip, "Публичная ссылка активна")
            tryVerify(function () { return findChild(share, "collaboratorsEmpty").visible }, 10000)
            // Below the fold of the dialog: pressed from code, as a scrolled view would.
            findChild(share, "createInviteLink").clicked()
            tryVerify(function () { return findChild(share, "inviteLinkBox").visible }, 10000)
            compare(findChild(share, "createInviteLink").text, "Создать новую")
            shown = SnackBars.currentId
            findChild(share, "shareInviteLink").clicked()
            tryVerify(function () { return SnackBars.currentId !== shown && SnackBars.text === "Ссылка скопирована" })
            shown = SnackBars.currentId
            findChild(share, "copyInviteLink").clicked()
            tryVerify(function () { return SnackBars.currentId !== shown && SnackBars.text === "Ссылка скопирована" })
            shoot("share-dialog")
            // The snack bar sits above the dialog and would take a click on the close button under it.
            SnackBars.dismiss()
            mouseClick(findChild(share, "closeShareDialog"))
            tryVerify(function () { return findChild(Dialogs.host, "shareCollectionDialog") === null })
        }

        // Every part of the share dialog stays inside it, on a phone-sized window as on a wide one:
        // the invite address field keeps room to type in.
        function test_b_shareDialogFits_data() {
            return [{ tag: "360", width: 360 }, { tag: "900", width: 900 }]
        }
        function test_b_shareDialogFits(data) {
            const wide = root.width
            root.width = data.width
            const popup = Dialogs.openDialog(shareDialog, { collectionId: SharingBackend.ownId }, function () {})
            tryCompare(popup, "opened", true)
            const share = popup.contentView
            tryVerify(function () { return findChild(share, "collaboratorsEmpty").visible }, 10000)
            verify(share.width <= data.width)
            verify(findChild(share, "inviteEmail").width >= 200)
            for (const name of ["inviteEmail", "inviteRole", "inviteButton", "closeShareDialog"]) {
                const part = findChild(share, name)
                const left = part.mapToItem(share, 0, 0).x
                verify(left >= 0 && left + part.width <= share.width, name + " inside the dialog")
            }
            mouseClick(findChild(share, "closeShareDialog"))
            tryVerify(function () { return findChild(Dialogs.host, "shareCollectionDialog") === null })
            root.width = wide
        }

        function test_c_viewerPage() {
            const page = openCollection(SharingBackend.sharedId)
            compare(page.collectionState.title, "Подборка коллеги")
            verify(!findChild(page, "shareCollectionButton").visible)
            verify(!findChild(page, "editCollectionButton").visible)
            verify(!findChild(page, "deleteCollectionButton").visible)
            verify(findChild(page, "leaveCollectionButton").visible)
            tryVerify(function () { return !page.collectionState.mayEdit })
            verify(!findChild(page, "addCardButton").visible)
            shoot("collection-viewer")

            mouseClick(findChild(page, "leaveCollectionButton"))
            tryVerify(function () { return findChild(Dialogs.host, "collectionConfirmDialog") !== null })
            const confirm = findChild(Dialogs.host, "collectionConfirmDialog")
            compare(findChild(confirm, "confirmQuestion").text,
                    "Перестать быть участником \"Подборка коллеги\"? Закладки останутся у владельца.")
            mouseClick(findChild(confirm, "confirmNo"))
            tryVerify(function () { return findChild(Dialogs.host, "collectionConfirmDialog") === null })
            verify(page.collectionState.found)
        }

        function test_d_publicPage() {
            const slug = SharingBackend.slugOf(SharingBackend.ownId)
            verify(slug !== "")
            const page = createTemporaryObject(publicPage, root, { page: { parameters: { slug: slug } } })
            tryCompare(page.publicState, "status", PublicCollectionPageState.Found, 10000)
            compare(page.publicState.countLine, "Публичная коллекция · 3 закладок")
            tryVerify(function () { return findChild(page, "publicCardTitle") !== null })
            shoot("public-page")

            const missing = createTemporaryObject(publicPage, root, { page: { parameters: { slug: "no-such-slug" } } })
            tryCompare(missing.publicState, "status", PublicCollectionPageState.NotFound, 10000)
            compare(findChild(missing, "publicMessageTitle").text, "Коллекция недоступна")
            shoot("public-missing")
        }

        function test_e_invitePage() {
            const page = createTemporaryObject(invitePage, root,
                                               { page: { parameters: { token: SharingBackend.inviteToken } } })
            tryCompare(page.inviteState, "status", InvitePageState.Found, 10000)
            compare(findChild(page, "inviteCollectionName").text, "Подборка коллеги")
            compare(findChild(page, "inviteRoleLine").text, "Вас приглашают как редактор")
            verify(findChild(page, "acceptInvite").visible)
            verify(!findChild(page, "signInToAccept").visible)
            shoot("invite-page")
        }
    }
}
