import QtQuick
import QtQuick.Controls
import QtTest
import Tavrin.AppCore
import Tavrin.Common
import Tavrin.App
import TavrinSignInTest

Item {
    id: root
    width: 400
    height: 400

    Component {
        id: rootComponent
        AppRoot { visible: true; width: 1000; height: 760 }
    }

    TestCase {
        name: "SignInE2E"
        when: windowShown

        function cleanup() {
            if (SignInBackend.hasSession())
                SignInBackend.signOut()
        }

        function type(window, name, text) {
            const input = findChild(window.contentItem, name + "Input")
            verify(input, name)
            input.forceActiveFocus()
            input.text = text
        }

        function test_signInLandsOnNext() {
            const window = createTemporaryObject(rootComponent, root)
            AppRouter.go("/collection/abc?x=1")
            compare(AppRouter.location, "/login?next=%2Fcollection%2Fabc%3Fx%3D1")
            waitForRendering(window.contentItem)
            type(window, "email", "  " + SignInBackend.email + "  ")
            type(window, "password", SignInBackend.password)
            mouseClick(findChild(window.contentItem, "loginButton"))
            tryCompare(AppRouter, "location", "/collection/abc?x=1", 10000)
            verify(SignInBackend.hasSession())
        }

        function test_wrongPasswordShowsTheSentence() {
            const window = createTemporaryObject(rootComponent, root)
            AppRouter.go("/home")
            waitForRendering(window.contentItem)
            type(window, "email", SignInBackend.email)
            type(window, "password", "not-the-password")
            mouseClick(findChild(window.contentItem, "loginButton"))
            tryCompare(SnackBars, "text", "Неверная почта или пароль.", 10000)
            compare(AppRouter.path, "/login")
            const button = findChild(window.contentItem, "loginButton")
            tryCompare(button, "enabled", true)
        }

        function test_validationStopsBeforeTheBackend() {
            const window = createTemporaryObject(rootComponent, root)
            AppRouter.go("/login")
            waitForRendering(window.contentItem)
            type(window, "email", "anna@example")
            mouseClick(findChild(window.contentItem, "loginButton"))
            compare(findChild(window.contentItem, "emailError").text, "Введите корректный email")
            compare(findChild(window.contentItem, "passwordError").text, "Введите пароль")
            verify(!SignInBackend.hasSession())
        }

        // "Забыли пароль?" to the mail, the link to a recovery session, and the new password in.
        function test_passwordResetRoad() {
            const address = SignInBackend.freshAccount()
            verify(address !== "")
            const window = createTemporaryObject(rootComponent, root)
            window.requestActivate()
            tryCompare(window, "active", true)
            AppRouter.go("/login")
            waitForRendering(window.contentItem)
            type(window, "email", address)
            mouseClick(findChild(window.contentItem, "forgotPassword"))
            // Dialogs live in the window's overlay, above the page.
            const field = findChild(window.contentItem.Overlay.overlay, "resetEmailInput")
            tryVerify(function () { return field && field.visible && field.activeFocus })
            compare(field.text, address)
            mouseClick(findChild(window.contentItem.Overlay.overlay, "sendResetLink"))
            tryCompare(SnackBars, "text", "Письмо для сброса отправлено. Проверьте почту.", 10000)
            tryVerify(function () { return !findChild(window.contentItem.Overlay.overlay, "sendResetLink") })

            const link = SignInBackend.resetLink(address)
            verify(link.code, "a reset mail with its link arrived")
            compare(SignInBackend.recover(link.code, "brand-new-pass-7"), "")
            verify(!SignInBackend.hasSession())

            type(window, "email", address)
            type(window, "password", SignInBackend.password)
            mouseClick(findChild(window.contentItem, "loginButton"))
            tryCompare(SnackBars, "text", "Неверная почта или пароль.", 10000)
            type(window, "password", "brand-new-pass-7")
            mouseClick(findChild(window.contentItem, "loginButton"))
            tryCompare(AppRouter, "location", "/home", 10000)
            verify(SignInBackend.hasSession())
        }

        function test_registerCreatesAccountAndSignsIn() {
            const window = createTemporaryObject(rootComponent, root)
            AppRouter.go("/register?next=%2Fstats")
            waitForRendering(window.contentItem)
            type(window, "name", "Анна")
            type(window, "email", SignInBackend.freshEmail())
            type(window, "password", "secret-pass-2")
            type(window, "repeatedPassword", "secret-pass-2")
            mouseClick(findChild(window.contentItem, "registerButton"))
            tryCompare(AppRouter, "location", "/stats", 10000)
            verify(SignInBackend.hasSession())
            tryCompare(Shell, "avatarLetter", "А")
        }
    }
}
