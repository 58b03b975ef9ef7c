import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tavrin.Theme
import Tavrin.Common

// The card list could not be loaded: the sentence for the user, the technical text small and
// selectable under it, and "Повторить".
Item {
    id: view

    property string errorMessage
    property string errorText

    signal retryClicked()

    objectName: "cardListErrorView"

    Column {
        anchors.centerIn: parent
        width: parent.width

        Icon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "error_outline"
            size: 48
            color: Theme.error
        }
        Item { width: 1; height: 16 }
        Text {
            objectName: "errorMessage"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(implicitWidth, parent.width - 32)
            horizontalAlignment: Text.AlignHCenter
            text: view.errorMessage !== "" ? view.errorMessage : "Не удалось загрузить закладки."
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.titleMedium
            color: Theme.onSurface
        }
        Item { width: 1; height: 8 }
        TextEdit {
            id: details
            objectName: "errorDetails"

            readonly property real lineHeight: fontMetrics.lineSpacing

            x: 32
            width: parent.width - 64
            // At most six lines of the error are shown.
            height: Math.min(contentHeight, 6 * lineHeight)
            clip: true
            readOnly: true
            selectByMouse: true
            horizontalAlignment: TextEdit.AlignHCenter
            wrapMode: TextEdit.Wrap
            textFormat: TextEdit.PlainText
            text: view.errorText
            font: Theme.bodySmall
            color: Theme.onSurfaceVariant
            selectionColor: Theme.primaryContainer
            selectedTextColor: Theme.onPrimaryContainer

            FontMetrics {
                id: fontMetrics
                font: Theme.bodySmall
            }
        }
        Item { width: 1; height: 12 }
        TonalButton {
            objectName: "retryButton"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Повторить"
            iconName: "refresh"
            onClicked: view.retryClicked()
        }
    }
}
