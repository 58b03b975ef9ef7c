import QtQuick
import QtQuick.Layouts
import Tavrin.Theme

// A label and its value in the card page's info box.
RowLayout {
    id: row

    property string label
    property string value

    Layout.fillWidth: true
    spacing: 8

    Text {
        text: row.label
        textFormat: Text.PlainText
        font: Theme.bodyMedium
        color: Theme.onSurfaceVariant
    }
    Item { Layout.fillWidth: true }
    Text {
        objectName: row.objectName !== "" ? row.objectName + "Value" : ""
        text: row.value
        textFormat: Text.PlainText
        font: Theme.bodyMedium
        color: Theme.onSurface
    }
}
