import QtQuick
import QtQuick.Controls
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
    Button {
        objectName: "openInBrowserButton"
        Layout.alignment: Qt.AlignHCenter
        flat: true
        font.capitalization: Font.MixedCase
        contentItem: RowLayout {
            spacing: 8
            Icon {
                name: "open_in_browser"
                size: 18
                color: root.textColor
            }
            Text {
                text: "Открыть в браузере"
                textFormat: Text.PlainText
                font.pixelSize: 14
                font.weight: Font.Medium
                color: root.textColor
            }
        }
        onClicked: root.openRequested()
    }
}
