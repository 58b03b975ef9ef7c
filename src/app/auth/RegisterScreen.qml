import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tavrin.Theme
import Tavrin.AppCore
import Tavrin.Common

// "/register": name, e-mail and the password twice.
Page {
    id: screen
    objectName: "registerScreen"

    property var page: ({})
    readonly property string next: AppRouter.queryParameter("next")

    background: Rectangle { color: Theme.background }

    SignInController { id: controller }

    function submit() {
        const results = [name.validate(), email.validate(), password.validate(), repeated.validate()]
        if (results.every(ok => ok))
            controller.submitRegistration(name.text, email.text, password.text, screen.next)
    }

    Flickable {
        anchors.fill: parent
        contentHeight: column.implicitHeight + 48
        clip: true

        ColumnLayout {
            id: column
            width: Math.min(400, screen.width - 48)
            x: (screen.width - width) / 2
            y: 24
            spacing: 0

            Item { Layout.preferredHeight: 32 }
            Icon {
                Layout.alignment: Qt.AlignHCenter
                name: "bookmark_add"
                size: 64
                color: Theme.primary
            }
            Item { Layout.preferredHeight: 16 }
            Text {
                Layout.alignment: Qt.AlignHCenter
                text: "Создать аккаунт"
                textFormat: Text.PlainText
                font: Theme.headlineMedium
                color: Theme.onSurface
            }
            Item { Layout.preferredHeight: 8 }
            Text {
                Layout.alignment: Qt.AlignHCenter
                text: "Присоединяйтесь к Tavrin"
                textFormat: Text.PlainText
                font: Theme.bodyLarge
                color: Theme.onSurfaceVariant
            }
            Item { Layout.preferredHeight: 40 }

            AuthTextField {
                id: name
                objectName: "name"
                Layout.fillWidth: true
                label: "Имя"
                iconName: "person_outline"
                validator: SignInValidation.displayName
                onAccepted: email.focusInput()
            }
            Item { Layout.preferredHeight: 16 }
            AuthTextField {
                id: email
                objectName: "email"
                Layout.fillWidth: true
                label: "Email"
                iconName: "mail_outline"
                inputHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
                validator: SignInValidation.email
                onAccepted: password.focusInput()
            }
            Item { Layout.preferredHeight: 16 }
            AuthTextField {
                id: password
                objectName: "password"
                Layout.fillWidth: true
                label: "Пароль"
                iconName: "lock_outline"
                password: true
                validator: SignInValidation.newPassword
                onAccepted: repeated.focusInput()
            }
            Item { Layout.preferredHeight: 16 }
            AuthTextField {
                id: repeated
                objectName: "repeatedPassword"
                Layout.fillWidth: true
                label: "Повторите пароль"
                iconName: "lock_outline"
                password: true
                validator: function (value) { return SignInValidation.repeatedPassword(value, password.text) }
                onAccepted: screen.submit()
            }
            Item { Layout.preferredHeight: 32 }
            FilledButton {
                objectName: "registerButton"
                Layout.fillWidth: true
                Layout.preferredHeight: 48
                text: "Создать аккаунт"
                busy: controller.loading
                enabled: !controller.loading
                onClicked: screen.submit()
            }
            Item { Layout.preferredHeight: 24 }
            RowLayout {
                Layout.alignment: Qt.AlignHCenter
                spacing: 4
                Text {
                    text: "Уже есть аккаунт?"
                    textFormat: Text.PlainText
                    font: Theme.bodyMedium
                    color: Theme.onSurfaceVariant
                }
                TextButton {
                    objectName: "toLogin"
                    text: "Войти"
                    onClicked: AppRouter.go(controller.locationWithNext("/login", screen.next))
                }
            }
        }
    }
}
