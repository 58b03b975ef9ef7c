import QtQuick
import QtQuick.Layouts
import Tavrin.Theme
import Tavrin.Common

// A link the share dialog hands out, selectable, with copy and share beside it. What the buttons
// do is the owner's: it calls its state, which copies or shares and tells the user.
Rectangle {
    id: box

    property string link
    // The object names tests find the parts by, distinct for each link of the dialog.
    property string textName
    property string copyName
    property string shareName

    signal copyClicked()
    signal shareClicked()

    implicitHeight: linkRow.implicitHeight + 20
    radius: 8
    color: Theme.surfaceContainerHighest

    RowLayout {
        id: linkRow
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 4
        spacing: 4
        TextEdit {
            objectName: box.textName
            Layout.fillWidth: true
            text: box.link
            textFormat: TextEdit.PlainText
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.WrapAnywhere
            font: Theme.bodyMedium
            color: Theme.onSurface
        }
        IconButton {
            objectName: box.copyName
            iconName: "content_copy"
            iconSize: 18
            tip: "Скопировать"
            onClicked: box.copyClicked()
        }
        IconButton {
            objectName: box.shareName
            iconName: "share"
            iconSize: 18
            tip: "Поделиться"
            onClicked: box.shareClicked()
        }
    }
}
