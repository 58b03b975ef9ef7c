import QtQuick
import QtQuick.Layouts
import Tavrin.Theme
import Tavrin.Common
import Tavrin.ContentCore

// "Доступна версия …" with the release notes: finishes with true on "Обновить", false on "Позже".
Item {
    id: dialog

    signal finished(var result)

    objectName: "updateAvailableDialog"
    implicitWidth: 400
    implicitHeight: column.implicitHeight + 48

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 24
        spacing: 16

        Text {
            objectName: "updateAvailableTitle"
            Layout.fillWidth: true
            text: Updates.offerTitle
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.headlineSmall
            color: Theme.onSurface
        }
        Text {
            objectName: "updateAvailableNotes"
            Layout.fillWidth: true
            text: Updates.offerBody
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.bodyMedium
            color: Theme.onSurfaceVariant
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Item { Layout.fillWidth: true }
            TextButton {
                objectName: "updateLater"
                text: "Позже"
                onClicked: dialog.finished(false)
            }
            FilledButton {
                objectName: "updateNow"
                text: "Обновить"
                onClicked: dialog.finished(true)
            }
        }
    }
}
