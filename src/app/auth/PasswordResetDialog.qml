import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrin.Theme
import Tavrin.Common

// "Сброс пароля": one e-mail field, prefilled with what the sign-in form holds.
Item {
    id: dialog

    property string email
    property var controller

    signal finished(var result)

    implicitHeight: column.implicitHeight + 48

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 24
        spacing: 16

        Text {
            text: "Сброс пароля"
            textFormat: Text.PlainText
            font: Theme.headlineSmall
            color: Theme.onSurface
        }
        AuthTextField {
            id: field
            objectName: "resetEmail"
            Layout.fillWidth: true
            label: "Email"
            iconName: "mail_outline"
            inputHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
            text: dialog.email
            onAccepted: send.clicked()
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 8
            TextButton {
                objectName: "cancelReset"
                text: "Отмена"
                onClicked: dialog.finished(false)
            }
            FilledButton {
                id: send
                objectName: "sendResetLink"
                text: "Отправить ссылку"
                onClicked: {
                    if (dialog.controller.submitPasswordReset(field.text))
                        dialog.finished(true)
                }
            }
        }
    }
}
