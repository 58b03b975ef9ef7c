import QtQuick
import QtQuick.Layouts
import Tavrin.Theme
import Tavrin.Common
import Tavrin.CardsCore

// "Поделиться": the card to Telegram, MAX, WhatsApp or Viber, or its link (a note's text) to the
// clipboard. Every option closes the dialog first; the card page then does the rest.
Item {
    id: dialog

    // The card page's state, which knows the card and opens the links.
    required property CardPageState pageState

    signal finished(var result)

    objectName: "shareDialog"
    implicitWidth: 360
    implicitHeight: column.implicitHeight + 16

    function choose(action) {
        dialog.finished(undefined)
        action()
    }

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        y: 8
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 12
            Layout.bottomMargin: 8
            Text {
                Layout.fillWidth: true
                text: "Поделиться"
                textFormat: Text.PlainText
                font: Theme.headlineSmall
                color: Theme.onSurface
            }
            IconButton {
                objectName: "shareCloseButton"
                iconName: "close"
                tip: "Закрыть"
                onClicked: dialog.finished(undefined)
            }
        }
        ListRow {
            objectName: "shareTelegram"
            Layout.fillWidth: true
            headline: "Telegram"
            leadingIconName: "send"
            onClicked: dialog.choose(function () { dialog.pageState.shareToTelegram() })
        }
        ListRow {
            objectName: "shareMax"
            Layout.fillWidth: true
            headline: "MAX"
            leadingIconName: "chat_bubble"
            onClicked: dialog.choose(function () { dialog.pageState.shareToMax() })
        }
        ListRow {
            objectName: "shareWhatsapp"
            Layout.fillWidth: true
            headline: "WhatsApp"
            leadingIconName: "message"
            onClicked: dialog.choose(function () { dialog.pageState.shareToWhatsapp() })
        }
        ListRow {
            objectName: "shareViber"
            Layout.fillWidth: true
            headline: "Viber"
            leadingIconName: "phone"
            onClicked: dialog.choose(function () { dialog.pageState.shareToViber() })
        }
        ListRow {
            objectName: "shareCopy"
            Layout.fillWidth: true
            headline: dialog.pageState.copyOptionLabel
            leadingIconName: "content_copy"
            onClicked: dialog.choose(function () { dialog.pageState.copyShareText("") })
        }
    }
}
