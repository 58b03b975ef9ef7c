import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrin.Theme
import Tavrin.Common

// The recent queries under an empty search bar: a header with "Очистить" and the queries as
// chips; nothing at all while the list is empty.
Item {
    id: panel

    property var recent: []

    signal queryChosen(string query)
    signal clearClicked()

    objectName: "recentSearchesPanel"
    implicitHeight: recent.length > 0 ? column.implicitHeight + 32 : 0
    visible: recent.length > 0

    ColumnLayout {
        id: column
        x: 16
        y: 16
        width: parent.width - 32
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            Text {
                Layout.fillWidth: true
                text: "Недавние запросы"
                textFormat: Text.PlainText
                font: Theme.titleSmall
                color: Theme.onSurface
            }
            TextButton {
                objectName: "clearRecentButton"
                text: "Очистить"
                onClicked: panel.clearClicked()
            }
        }
        Flow {
            Layout.fillWidth: true
            spacing: 8
            Repeater {
                model: panel.recent
                AppChip {
                    required property string modelData
                    objectName: "recentQuery"
                    text: modelData
                    iconName: "history"
                    onClicked: panel.queryChosen(modelData)
                }
            }
        }
    }
}
