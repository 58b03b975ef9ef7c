import QtQuick
import Tavrin.Theme
import Tavrin.Common

// The reminders could not be loaded: an error icon, the title and the error's own text.
Item {
    id: view

    property string errorText

    objectName: "remindersErrorView"

    Column {
        anchors.centerIn: parent
        width: parent.width - 48
        spacing: 8

        Icon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "error_outline"
            size: 48
            color: Theme.error
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: "Не удалось загрузить напоминания"
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.titleMedium
            color: Theme.onSurface
        }
        Text {
            objectName: "remindersErrorText"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: view.errorText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.bodySmall
            color: Theme.onSurfaceVariant
        }
    }
}
