import QtQuick
import QtQuick.Layouts
import Tavrin.Common

// A card whose page has no saved text: a book, the note and a way to the page itself.
ColumnLayout {
    id: root

    required property color textColor
    signal openRequested()

    spacing: 12

    Icon {
        Layout.alignment: Qt.AlignHCenter
        name: "menu_book"
        size: 48
        color: Qt.rgba(root.textColor.r, root.textColor.g, root.textColor.b, 0.5)
    }
    Text {
        objectName: "noSavedText"
        Layout.alignment: Qt.AlignHCenter
        text: "Сохранённого текста нет"
        textFormat: Text.PlainText
        font.pixelSize: 16
        color: Qt.rgba(root.textColor.r, root.textColor.g, root.textColor.b, 0.7)
    }
    TextButton {
        objectName: "openInBrowserButton"
        Layout.alignment: Qt.AlignHCenter
        iconName: "open_in_browser"
        text: "Открыть в браузере"
        contentColor: root.textColor
        onClicked: root.openRequested()
    }
}
