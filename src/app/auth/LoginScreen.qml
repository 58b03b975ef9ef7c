import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tavrin.Theme
import Tavrin.AppCore
import Tavrin.Common

// "/login": e-mail and password, the password-reset dialog and the way to registration.
Page {
    id: screen
    objectName: "loginScreen"

    property var page: ({})
    readonly property string next: AppRouter.queryParameter("next")

    background: Rectangle { color: Theme.background }

    SignInController { id: signIn }

    function submit() {
        const emailOk = email.validate()
        const passwordOk = password.validate()
        if (emailOk && passwordOk)
            signIn.submitLogin(email.text, password.text, screen.next)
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

            Item { Layout.preferredHeight: 48 }
            Item {
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: 80
                Layout.preferredHeight: 80
                Image {
                    id: logo
                    anchors.fill: parent
                    source: "qrc:/qt/qml/Tavrin/App/assets/logo_512.png"
                    sourceSize: Qt.size(160, 160)
                    visible: status === Image.Ready
                }
                Icon {
                    anchors.centerIn: parent
                    visible: logo.status === Image.Error
                    name: "bookmark"
                    size: 64
                    color: Theme.primary
                }
            }
            Item { Layout.preferredHeight: 16 }
            Text {
                Layout.alignment: Qt.AlignHCenter
                text: "Tavrin"
                textFormat: Text.PlainText
                font: Theme.headlineMedium
                color: Theme.onSurface
            }
            Item { Layout.preferredHeight: 8 }
            Text {
                Layout.alignment: Qt.AlignHCenter
                text: "Вход в аккаунт"
                textFormat: Text.PlainText
                font: Theme.bodyLarge
                color: Theme.onSurfaceVariant
            }
            Item { Layout.preferredHeight: 48 }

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
                validator: SignInValidation.loginPassword
                onAccepted: screen.submit()
            }
            Item { Layout.preferredHeight: 8 }
            TextButton {
                objectName: "forgotPassword"
                Layout.alignment: Qt.AlignRight
                text: "Забыли пароль?"
                onClicked: Dialogs.openDialog(resetDialog, { email: email.text }, null)
            }
            Item { Layout.preferredHeight: 16 }
            FilledButton {
                objectName: "loginButton"
                Layout.fillWidth: true
                Layout.preferredHeight: 48
                text: "Войти"
                busy: signIn.loading
                enabled: !signIn.loading
                onClicked: screen.submit()
            }
            Item { Layout.preferredHeight: 24 }
            RowLayout {
                Layout.alignment: Qt.AlignHCenter
                spacing: 4
                Text {
                    text: "Нет аккаунта?"
                    textFormat: Text.PlainText
                    font: Theme.bodyMedium
                    color: Theme.onSurfaceVariant
                }
                TextButton {
                    objectName: "toRegister"
                    text: "Создать аккаунт"
                    onClicked: AppRouter.go(signIn.locationWithNext("/register", screen.next))
                }
            }
        }
    }

    Component {
        id: resetDialog
        // Not `controller: controller`: inside the dialog that name is its own property.
        PasswordResetDialog { controller: signIn }
    }
}
