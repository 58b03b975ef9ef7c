import QtQuick
import QtQuick.Controls
import QtTest
import Tavrin.AppCore
import Tavrin.Common
import Tavrin.App
import TavrinLinkRoadTest

Item {
    id: root
    width: 400
    height: 400

    Component {
        id: rootComponent
        AppRoot { visible: true; width: 1000; height: 760 }
    }

    TestCase {
        name: "LinkRoad"
        when: windowShown

        function type(window, name, text) {
            const input = findChild(window.contentItem, name + "Input")
            verify(input, name)
            input.forceActiveFocus()
            input.text = text
        }

        function shown(window, name) {
            const item = findChild(window.contentItem, name)
            return item !== null && item.visible
        }

        function test_a_linkOfAnotherSiteIsRefused() {
            createTemporaryObject(rootComponent, root)
            AppRouter.go("/login")
            LinkRoad.startAgainWith("https://elsewhere.example/invite/" + LinkRoad.token)
            tryCompare(LinkRoad, "secondStartExit", 0, 20000)
            tryCompare(SnackBars, "text", "Эта ссылка не ведёт ни на приглашение, ни на публичную коллекцию", 5000)
            compare(AppRouter.path, "/login")
        }

        function test_b_invitedUserFollowsTheLink() {
            verify(LinkRoad.link.startsWith("https://"), LinkRoad.link)
            const window = createTemporaryObject(rootComponent, root)
            AppRouter.go("/login")
            verify(!LinkRoad.hasSession())

            // B starts the application with the link while it already runs.
            LinkRoad.startAgainWith(LinkRoad.link)
            tryCompare(LinkRoad, "secondStartExit", 0, 20000)
            tryCompare(AppRouter, "path", "/invite/" + LinkRoad.token, 5000)
            tryVerify(function () { return shown(window, "signInToAccept") }, 10000)
            compare(findChild(window.contentItem, "inviteCollectionName").text, LinkRoad.collectionName)

            mouseClick(findChild(window.contentItem, "signInToAccept"))
            compare(AppRouter.path, "/login")
            waitForRendering(window.contentItem)
            type(window, "email", LinkRoad.email)
            type(window, "password", LinkRoad.password)
            mouseClick(findChild(window.contentItem, "loginButton"))
            tryCompare(AppRouter, "path", "/invite/" + LinkRoad.token, 10000)

            tryVerify(function () { return shown(window, "acceptInvite") }, 10000)
            mouseClick(findChild(window.contentItem, "acceptInvite"))
            tryCompare(AppRouter, "path", "/collection/" + LinkRoad.collectionId, 10000)
            tryVerify(function () {
                const page = findChild(window.contentItem, "collectionPage")
                return page !== null && page.header.title === LinkRoad.collectionName
            }, 10000)
        }
    }
}
