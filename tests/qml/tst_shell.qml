import QtQuick
import QtTest
import Tavrin.Theme
import Tavrin.Common
import Tavrin.AppCore
import Tavrin.App
import TavrinTest

Item {
    id: root
    width: 400
    height: 400

    Component {
        id: rootComponent
        AppRoot { visible: true; minimumWidth: 300 }
    }

    TestCase {
        name: "Shell"
        when: windowShown

        function cleanup() {
            TestSession.signedIn = false
        }

        function openSignedIn(width, location) {
            TestSession.signedIn = true
            const window = createTemporaryObject(rootComponent, root, { width: width, height: 700 })
            tryCompare(window, "width", width)
            AppRouter.go(location)
            waitForRendering(window.contentItem)
            return window
        }

        function test_signedOutLandsOnSignIn() {
            const window = createTemporaryObject(rootComponent, root)
            AppRouter.go("/stats")
            compare(AppRouter.location, "/login?next=%2Fstats")
            verify(findChild(window.contentItem, "loginScreen"))
            mouseClick(findChild(window.contentItem, "toRegister"))
            compare(AppRouter.location, "/register?next=%2Fstats")
            tryVerify(function () { return findChild(window.contentItem, "registerScreen") !== null })
        }

        function test_layoutByWidth_data() {
            return [
                { tag: "800 is narrow", width: 800, wide: false },
                { tag: "801 is wide", width: 801, wide: true },
            ]
        }

        function test_layoutByWidth(data) {
            const window = openSignedIn(data.width, "/home")
            const shell = findChild(window.contentItem, "appShell")
            verify(shell)
            compare(findChild(shell, "sidePanel").visible, data.wide)
            compare(findChild(shell, "bottomNavigation").visible, !data.wide)
        }

        function test_bottomTabsFollowTheLocation() {
            const window = openSignedIn(700, "/bookmark/abc")
            compare(AppRouter.tabIndex, 1)
            mouseClick(findChild(window.contentItem, "tab2"))
            compare(AppRouter.location, "/favorites")
            mouseClick(findChild(window.contentItem, "tab0"))
            compare(AppRouter.location, "/collections")
            tryVerify(function () { return findChild(window.contentItem, "menuScreen") !== null })
            mouseClick(findChild(window.contentItem, "menu:/trash"))
            compare(AppRouter.location, "/trash")
        }

        function test_sidePanelNavigates() {
            const window = openSignedIn(1200, "/home")
            const trash = findChild(window.contentItem, "nav:/trash")
            verify(trash)
            mouseClick(trash)
            compare(AppRouter.location, "/trash")
            verify(trash.isSelected)
            verify(!findChild(window.contentItem, "nav:/home").isSelected)
        }

        function test_pushKeepsThePageBelow() {
            const window = openSignedIn(1200, "/home")
            AppRouter.push("/bookmark/abc")
            compare(AppRouter.depth, 2)
            AppRouter.pop()
            compare(AppRouter.location, "/home")
        }
    }
}
