import QtQuick
import Tavrin.Theme
import Tavrin.Common

// One row of the menu screen: icon, label, and the count when there is one, else a chevron.
ListRow {
    id: row

    property string iconName
    property int countValue: 0

    signal tapped()

    headline: text
    leadingIconName: iconName
    onClicked: row.tapped()

    Text {
        objectName: "count"
        visible: row.countValue >= 1
        text: String(row.countValue)
        textFormat: Text.PlainText
        font: Theme.bodySmall
        color: Theme.onSurfaceVariant
    }
    Icon {
        visible: row.countValue < 1
        name: "chevron_right"
        size: 20
    }
}
