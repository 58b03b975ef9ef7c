import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrin.Theme
import Tavrin.Common

// The summary of "Нейроописание": scrollable text, or the empty-answer text. Finishes with true
// for "В заметки", false for "Закрыть".
FocusScope {
    id: dialog

    property string summary

    signal finished(var result)

    objectName: "aiDescriptionDialog"
    implicitWidth: 480
    implicitHeight: column.implicitHeight + 48

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 24
        spacing: 16

        Text {
            Layout.fillWidth: true
            text: "Нейроописание"
            textFormat: Text.PlainText
            font: Theme.headlineSmall
            color: Theme.onSurface
        }
        ScrollView {
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(summaryText.implicitHeight, 320)
            contentWidth: availableWidth
            clip: true
            Text {
                id: summaryText
                objectName: "aiSummaryText"
                width: parent.width
                text: dialog.summary !== "" ? dialog.summary : "Модель вернула пустой ответ"
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Theme.bodyLarge
                color: dialog.summary !== "" ? Theme.onSurface : Theme.onSurfaceVariant
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Item { Layout.fillWidth: true }
            TextButton {
                objectName: "aiDescriptionCloseButton"
                text: "Закрыть"
                onClicked: dialog.finished(false)
            }
            FilledButton {
                objectName: "aiDescriptionSaveButton"
                text: "В заметки"
                onClicked: dialog.finished(true)
            }
        }
    }
}
